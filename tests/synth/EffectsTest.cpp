/*
 * Checks the effects: StereoDelay, Chorus and Flanger built on ModulatedDelay, BitCrusher, and the
 * Resonator's bspline read and ResonatorBank. Each effect works in place on interleaved stereo.
 * Tests feed impulses, noise or constants through processInBlocks and compare the result with
 * values worked out by hand. Where the arithmetic is restated here, the result must match bit for
 * bit: the frame-by-frame delay loop and ReferenceBank do this. The sample rate is 44100
 * throughout.
 */
#include "sound/StereoDelay.h"
#include "src/synth/BitCrusher.h"
#include "src/synth/FastTanh.h"
#include "src/synth/FlushDenormals.h"
#include "src/synth/ModulatedDelay.h"
#include "src/synth/Resonator.h"
#include "tests/synth/SynthTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace SynthTest;

namespace {

// The signal is taken by value, so the caller's vector is left unchanged and the processed copy is
// returned. It is handed to the effect in pieces of at most block frames.
template <typename Effect>
std::vector<float> processInBlocks(Effect& effect, std::vector<float> signal, int block = 4096) {
    const int frames = static_cast<int>(signal.size() / 2);
    for (int done = 0; done < frames; done += block)
        effect.process(signal.data() + 2 * done, std::min(block, frames - done));
    return signal;
}

// Builds a silent buffer with a single frame, at index at, set to left and right. at must be below
// frames.
std::vector<float> impulse(int frames, int at = 0, float left = 1.0f, float right = 1.0f) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 0.0f);
    out[2 * at] = left;
    out[2 * at + 1] = right;
    return out;
}

} // namespace

// 0.25 s is a ring of 11025 frames, and the impulse comes back at frame 11024. Feedback 0 gives a
// single echo. Mix 1 removes the dry signal, so frame 0 is silent. The silent right input stays
// silent.
TEST(StereoDelay, EchoArrivesOneFrameBeforeTheRingLength) {
    auto delay = std::make_unique<StereoDelay>();
    delay->setDelayTime(0.25f);
    delay->setFeedback(0.0f);
    delay->setMix(1.0f);
    std::vector<float> out = processInBlocks(*delay, impulse(30000, 0, 1.0f, 0.0f));
    for (int n = 0; n < 30000; ++n) {
        EXPECT_EQ(out[2 * n], n == 11024 ? 1.0f : 0.0f) << n;
        EXPECT_EQ(out[2 * n + 1], 0.0f) << n;
    }
}

// Each repeat goes through tanh(x · π · feedback · 0.35). With feedback 0.5 the factor is about
// 0.5498, so tanh(0.5498) ≈ 0.500 and then tanh(0.2749) ≈ 0.268.
TEST(StereoDelay, FeedbackRepeatsThroughTanh) {
    auto delay = std::make_unique<StereoDelay>();
    delay->setDelayTime(0.25f);
    delay->setFeedback(0.5f);
    delay->setMix(1.0f);
    std::vector<float> out = processInBlocks(*delay, impulse(40000));
    const float first = 1.0f;
    const float second = std::tanh(first * 3.14159265f * 0.5f * 0.35f);
    const float third = std::tanh(second * 3.14159265f * 0.5f * 0.35f);
    EXPECT_NEAR(second, 0.5f, 0.001f);
    EXPECT_NEAR(third, 0.27f, 0.002f);
    for (int n = 0; n < 40000; ++n) {
        float expected = 0.0f;
        // The first echo comes one frame early, at 11024. Each later repeat follows a full 11025
        // frames after the one before.
        if (n == 11024)
            expected = first;
        else if (n == 11024 + 11025)
            expected = second;
        else if (n == 11024 + 2 * 11025)
            expected = third;
        EXPECT_NEAR(out[2 * n], expected, 1e-6f) << n;
        EXPECT_EQ(out[2 * n], out[2 * n + 1]) << n;
    }
}

TEST(StereoDelay, MatchesTheFrameByFrameDescription) {
    // The delay as described, frame by frame, against the block-wise one;
    // 0.66 s gives a fractional ring length, the tiny times rings of 1 to 3.
    for (float seconds : {0.66f, 0.25f, 1.0f / 44100.0f, 2.5f / 44100.0f, 3.0f / 44100.0f}) {
        auto delay = std::make_unique<StereoDelay>();
        delay->setDelayTime(seconds);
        delay->setFeedback(0.7f);
        delay->setMix(0.4f);
        std::vector<float> left(88200, 0.0f), right(88200, 0.0f);
        float position = 0.0f;
        // The length is at least one sample. Its integer part wraps the read index, and the full
        // length wraps the write position. For example, 2.5 / 44100 s gives a length of 2.5 and a
        // whole of 2: position runs 0, 1, 2, then 0.5, so the cells run 0, 1, 2, 0, 1.
        const float length = std::max(1.0f, 44100.0f * seconds);
        const int whole = static_cast<int>(length);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-0.5f, 0.5f);
        for (int call = 0; call < 40; ++call) {
            const int frames = 1 + (call * 997) % 3000;
            std::vector<float> in(2 * static_cast<size_t>(frames));
            for (float& v : in)
                v = call % 7 == 3 ? 0.0f : value(random);
            std::vector<float> expected = in;
            for (int j = 0; j < frames; ++j) {
                const int c = static_cast<int>(position);
                std::vector<float>* rings[2] = {&left, &right};
                for (int ch = 0; ch < 2; ++ch) {
                    std::vector<float>& ring = *rings[ch];
                    const float input = expected[2 * j + ch];
                    // The cell at the write position gets its old content, run through fastTanh
                    // with the same π · feedback · 0.35 scaling, plus the input.
                    ring[c] = fastTanh(ring[c] * 3.14159265358979f * 0.7f * 0.35f) + input;
                    // Adding and removing 1 rounds away anything smaller than about 6e-8.
                    ring[c] = (ring[c] + 1.0f) - 1.0f;
                    // The read takes the next cell, wrapping at whole. That cell is the oldest in
                    // the ring, which is why echoes arrive one frame before the ring length.
                    int r = c + 1;
                    if (r >= whole)
                        r -= whole;
                    // The output is a linear blend at mix 0.4: 0.6 of the input plus 0.4 of the
                    // cell just read.
                    const float out = (1.0f - 0.4f) * input + 0.4f * ring[r];
                    expected[2 * j + ch] = (out + 1.0f) - 1.0f;
                }
                position += 1.0f;
                if (position >= length)
                    position -= length;
            }
            delay->process(in.data(), frames);
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(in[i], expected[i]) << seconds << " " << call << " " << i;
        }
    }
}

// At mix 0 the output is the input after the same rounding by adding and removing 1, so 1e-9 comes
// out as exactly 0.
TEST(StereoDelay, DryMixPassesTheInputFlushedBelowAbout6e8) {
    auto delay = std::make_unique<StereoDelay>();
    delay->setDelayTime(0.25f);
    delay->setFeedback(0.5f);
    delay->setMix(0.0f);
    std::vector<float> in(2 * 20000);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (float& v : in)
        v = value(random);
    in[10] = 1e-9f;
    std::vector<float> out = processInBlocks(*delay, in, 1000);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(out[i], (in[i] + 1.0f) - 1.0f) << i;
    EXPECT_EQ(out[10], 0.0f);
}

TEST(StereoDelay, RingLengthIsHeldInsideTheRing) {
    // 5 s would need a longer ring: the length stops at 88199 samples.
    auto longDelay = std::make_unique<StereoDelay>();
    longDelay->setDelayTime(5.0f);
    longDelay->setMix(1.0f);
    std::vector<float> out = processInBlocks(*longDelay, impulse(90000));
    // A ring of 88199 samples returns the impulse at frame 88198, one early as for 0.25 s, and
    // nothing before it.
    EXPECT_EQ(out[2 * 88198], 1.0f);
    EXPECT_EQ(peak(out, 0, 2 * 88198), 0.0f);

    // 0 s: a ring of one sample, read right after it is written.
    auto shortDelay = std::make_unique<StereoDelay>();
    // The impulse goes in at frame 3, is read back in that same frame (out[6]), and nothing
    // follows it.
    shortDelay->setDelayTime(0.0f);
    shortDelay->setMix(1.0f);
    out = processInBlocks(*shortDelay, impulse(10, 3));
    EXPECT_EQ(out[6], 1.0f);
    EXPECT_EQ(peak(out, 8), 0.0f);
}

// With the wet level left at its default, both effects pass the input through exactly.
TEST(ModulatedDelay, SilentWhileWetIsZero) {
    auto chorus = std::make_unique<Chorus>();
    auto flanger = std::make_unique<Flanger>();
    std::vector<float> in(2 * 10000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.01f * static_cast<float>(i));
    EXPECT_EQ(processInBlocks(*chorus, in), in);
    EXPECT_EQ(processInBlocks(*flanger, in), in);
}

// The wet level moves from 0 to 1 in equal steps: after each 25000 frames it reads 0.25 more.
TEST(ModulatedDelay, WetRisesAlongAStraightLine) {
    auto chorus = std::make_unique<Chorus>();
    chorus->setWet(1.0f);
    std::vector<float> silence(2 * 25000, 0.0f);
    // Progress sums 0.00001 per frame in single precision, which runs a
    // little ahead: the full change takes the steps counted here, slightly
    // fewer than the nominal 100000 frames.
    const int steps = tweenSteps(0.00001f);
    EXPECT_NEAR(steps, 100000, 150);
    for (int quarter = 1; quarter <= 3; ++quarter) {
        processInBlocks(*chorus, silence);
        EXPECT_NEAR(chorus->getWet(), 0.25f * quarter, 1e-3f) << quarter;
    }
    // These frames leave the wet level one step short of 1. The single frame after them brings it
    // exactly to 1.
    std::vector<float> rest(2 * (steps - 75000 - 1), 0.0f);
    processInBlocks(*chorus, rest);
    EXPECT_LT(chorus->getWet(), 1.0f);
    processInBlocks(*chorus, std::vector<float>(2, 0.0f));
    EXPECT_EQ(chorus->getWet(), 1.0f);
}

// After 110000 frames, past the wet change, a constant 0.25 comes out of the chorus as 0.5 (0.25 +
// 0.25 · 1). From the flanger it comes out as 0.25 + 0.25 · 0.85.
TEST(ModulatedDelay, ConstantInputIsAddedAtTheWetLevel) {
    auto chorus = std::make_unique<Chorus>();
    auto flanger = std::make_unique<Flanger>();
    chorus->setWet(1.0f);
    flanger->setWet(1.0f);
    std::vector<float> constant(2 * 110000, 0.25f);
    processInBlocks(*chorus, constant);
    processInBlocks(*flanger, constant);
    std::vector<float> a = processInBlocks(*chorus, std::vector<float>(2 * 5000, 0.25f));
    std::vector<float> b = processInBlocks(*flanger, std::vector<float>(2 * 5000, 0.25f));
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_FLOAT_EQ(a[i], 0.5f) << i;
        ASSERT_FLOAT_EQ(b[i], 0.25f + 0.25f * 0.85f) << i;
    }
}

// For each effect, every echo of an impulse must fall inside a window of lags. For the chorus this
// is 1024 ± 55; for the flanger it is 1 to 1282. All energy elsewhere must be exactly 0.
TEST(ModulatedDelay, EchoLiesInTheModulatedRange) {
    struct Case {
        std::unique_ptr<ModulatedDelay> effect;
        int lowest;
        int highest;
    };
    Case cases[2];
    cases[0] = {std::make_unique<Chorus>(), 1024 - 52 - 3, 1024 + 52 + 3};
    cases[1] = {std::make_unique<Flanger>(), 1, 1279 + 3};
    for (Case& c : cases) {
        c.effect->setWet(1.0f);
        // Let the wet level arrive; the flanger's LFO is then far along.
        processInBlocks(*c.effect, std::vector<float>(2 * 101000, 0.0f));
        for (int shot = 0; shot < 6; ++shot) {
            std::vector<float> out = processInBlocks(*c.effect, impulse(44100, 0));
            // The dry impulse comes through at full level on frame 0.
            EXPECT_EQ(out[0], 1.0f);
            double inside = 0.0, outside = 0.0;
            for (int n = 1; n < 44100; ++n) {
                const double e = out[2 * n] * out[2 * n];
                (n >= c.lowest && n <= c.highest ? inside : outside) += e;
            }
            EXPECT_GT(inside, 0.01);
            EXPECT_EQ(outside, 0.0);
        }
    }
}

TEST(BitCrusher, FastMixChangeTakesTwoFrames) {
    auto crusher = std::make_unique<BitCrusher>();
    // The second argument false asks for a fast change. From the start state, frame 0 is fully
    // crushed, frame 1 is half crushed and half dry, and the frames after are dry, with the mix
    // reading 0.
    crusher->setMix(0.0f, false);
    std::vector<float> in = {0.123456f, -0.2f, 0.3333333f, 0.1f, 0.7777777f, 0.5f, 0.01f, -0.9f};
    std::vector<float> out = in;
    crusher->process(out.data(), 4);
    // Rounds x to the nearest step of 1 / 65536.
    auto crushed = [](float x) {
        return std::floor(x / (1.0f / 65536.0f) + 0.5f) * (1.0f / 65536.0f);
    };
    EXPECT_EQ(out[0], crushed(in[0]));
    EXPECT_EQ(out[1], crushed(in[1]));
    EXPECT_EQ(out[2], 0.5f * in[2] + 0.5f * crushed(in[2]));
    EXPECT_EQ(out[3], 0.5f * in[3] + 0.5f * crushed(in[3]));
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(out[i], in[i]) << i;
    EXPECT_EQ(crusher->getMix(), 0.0f);

    // A slow change takes 100000 frames.
    crusher->setMix(1.0f, true);
    std::vector<float> silence(2 * 50000, 0.0f);
    crusher->process(silence.data(), 50000);
    EXPECT_NEAR(crusher->getMix(), 0.5f, 1e-3f);
}

TEST(BitCrusher, RoundsToTheNearestStep) {
    auto crusher = std::make_unique<BitCrusher>();
    // 4 bits gives steps of 1 / 16 = 0.0625. 0.032 lies past the half step 0.03125 and goes up;
    // the half step itself also goes up. -0.95 is 15.2 steps below zero, so it goes to -15 / 16.
    crusher->setBits(4.0f);
    const float cases[][2] = {{0.03f, 0.0f},  {0.032f, 0.0625f},   {0.03125f, 0.0625f},
                              {-0.03f, 0.0f}, {-0.032f, -0.0625f}, {0.1f, 0.125f},
                              {0.5f, 0.5f},   {-0.95f, -0.9375f}};
    for (const auto& c : cases) {
        float frame[2] = {c[0], c[0]};
        crusher->process(frame, 1);
        EXPECT_EQ(frame[0], c[1]) << c[0];
        EXPECT_EQ(frame[1], c[1]) << c[0];
    }
}

TEST(BitCrusher, HoldRateRenewsTheHeldValue) {
    auto crusher = std::make_unique<BitCrusher>();
    // At a hold rate of 0.1, the held value is renewed only when the summed phase passes 1.
    // Between renewals the output repeats the last value held, which is 0 before the first
    // renewal.
    crusher->setHoldRate(0.1f);
    const int frames = 200;
    std::vector<float> ramp(2 * frames);
    for (int n = 0; n < frames; ++n)
        ramp[2 * n] = ramp[2 * n + 1] = 0.001f * static_cast<float>(n + 1);
    std::vector<float> out = ramp;
    crusher->process(out.data(), frames);
    // The hold phase sums 0.1 in single precision: renewals fall where that
    // sum passes 1, about every 10 frames.
    float phase = 0.0f;
    float held = 0.0f;
    int renewals = 0;
    for (int n = 0; n < frames; ++n) {
        phase += 0.1f;
        if (phase >= 1.0f) {
            phase -= 1.0f;
            // A renewed value is the current input rounded to 16-bit steps.
            held = std::floor(ramp[2 * n] / (1.0f / 65536.0f) + 0.5f) * (1.0f / 65536.0f);
            ++renewals;
        }
        ASSERT_EQ(out[2 * n], held) << n;
    }
    EXPECT_NEAR(renewals, 20, 1);
}

TEST(Resonator, BSplineSmoothsBetweenTheMiddleSamples) {
    // The first four arguments are samples and the last is the position t. At t = 0 a lone 1 in
    // the second slot weighs 2/3; at t = 1 a lone 1 in the third slot weighs 2/3. So t runs from
    // the second sample to the third: a constant stays constant, and the ramp 1, 2, 3, 4 gives 2.5
    // at t = 0.5.
    EXPECT_FLOAT_EQ(bsplineInterpolate(0, 1, 0, 0, 0), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(bsplineInterpolate(0, 0, 1, 0, 1), 2.0f / 3.0f);
    for (float x : {0.0f, 1.0f, -0.7f, 0.3f})
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
            EXPECT_FLOAT_EQ(bsplineInterpolate(x, x, x, x, t), x) << x << " " << t;
    EXPECT_FLOAT_EQ(bsplineInterpolate(1, 2, 3, 4, 0.5f), 2.5f);
}

namespace {

// The bank as it is described: eight separate lines, summed line by line.
struct ReferenceBank {
    // Each line has its own ring of 88200 samples for each channel. The write index starts at 101,
    // and the delay of 44100 / 440 ≈ 100.2 samples has feedback 0.999.
    struct Line {
        std::vector<float> left = std::vector<float>(88200, 0.0f);
        std::vector<float> right = std::vector<float>(88200, 0.0f);
        int writeIndex = 101;
        float readPosition = 0.0f;
        float delay = 44100.0f / 440.0f;
        float feedback = 0.999f;
        float gain = 1.0f;
    };
    std::vector<Line> lines = std::vector<Line>(8);
    float gain = 0.15f, mix = 1.0f;
    float dcIn[2] = {0, 0}, dcOut[2] = {0, 0};
    // This is the pole of the DC blocker applied after the lines are summed.
    float coefficient = 349.0f / 350.0f;

    void process(float* stereo, int frames) {
        std::vector<float> sum(2 * static_cast<size_t>(frames), 0.0f);
        for (Line& line : lines) {
            for (int j = 0; j < frames; ++j) {
                std::vector<float>* rings[2] = {&line.left, &line.right};
                // The read position is split into a whole index i and a fraction t. The spline
                // reads samples i-2 to i+1, wrapping at 88200.
                const int i = static_cast<int>(line.readPosition);
                const float t = line.readPosition - static_cast<float>(i);
                for (int ch = 0; ch < 2; ++ch) {
                    std::vector<float>& ring = *rings[ch];
                    const float in = stereo[2 * j + ch];
                    // The write cell is set twice: first to the bare input, then to the input plus
                    // the fed-back spline read.
                    ring[line.writeIndex] = in;
                    const float y = bsplineInterpolate(ring[(i - 2 + 88200) % 88200],
                                                       ring[(i - 1 + 88200) % 88200],
                                                       ring[i % 88200], ring[(i + 1) % 88200], t);
                    // Adding and removing 1e-18 rounds values far smaller than that, denormals
                    // included, to 0.
                    ring[line.writeIndex] = (y * line.feedback + in + 1e-18f) - 1e-18f;
                    // Each line adds (read + input) · its gain. On frame 0 with empty rings this
                    // is 1 per line for a unit impulse, so eight lines × 0.15 = 1.2.
                    sum[2 * j + ch] += (y + in) * line.gain;
                }
                line.writeIndex = (line.writeIndex + 1) % 88200;
                // The read position trails the new write index by the delay, wrapped back into the
                // ring when it goes negative.
                line.readPosition = static_cast<float>(line.writeIndex) - line.delay;
                if (line.readPosition < 0.0f)
                    line.readPosition += 88200.0f;
            }
        }
        for (int j = 0; j < frames; ++j)
            for (int ch = 0; ch < 2; ++ch) {
                // The summed lines, scaled by gain, are blended with the dry signal by mix. The DC
                // blocker then gives out = v − previous v + coefficient · previous out.
                const float v = mix * gain * sum[2 * j + ch] + (1.0f - mix) * stereo[2 * j + ch];
                const float out = v - dcIn[ch] + coefficient * dcOut[ch];
                dcIn[ch] = v;
                dcOut[ch] = out;
                stereo[2 * j + ch] = out;
            }
    }
};

} // namespace

// The bank must match the eight-line reference bit for bit over four calls, the last of them
// silent.
TEST(Resonator, OneLineAddedEightTimesEqualsEightLines) {
    auto bank = std::make_unique<ResonatorBank>();
    auto reference = std::make_unique<ReferenceBank>();
    bank->setMix(0.33f);
    bank->setGain(0.025f);
    reference->mix = 0.33f;
    reference->gain = 0.025f;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int call = 0; call < 4; ++call) {
        std::vector<float> in(2 * 3000);
        for (float& v : in)
            v = call == 3 ? 0.0f : value(random);
        std::vector<float> a = in, b = in;
        bank->process(a.data(), 3000);
        reference->process(b.data(), 3000);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i], b[i]) << call << " " << i;
    }
}

TEST(Resonator, DryMixIsTheDCBlockedInput) {
    auto bank = std::make_unique<ResonatorBank>();
    bank->setMix(0.0f);
    // At mix 0, a constant 1 through the DC blocker gives 1, c, c², …. By sample 19999 that is
    // c^19999 ≈ 1e-25, which is why the last check holds.
    std::vector<float> out = processInBlocks(*bank, std::vector<float>(2 * 20000, 1.0f));
    const float c = 349.0f / 350.0f;
    float expected = 1.0f;
    for (int n = 0; n < 20000; ++n) {
        ASSERT_FLOAT_EQ(out[2 * n], expected) << n;
        expected *= c;
    }
    EXPECT_LT(out[2 * 19999], 1e-20f);
}

TEST(Resonator, ImpulseRingsNear101SamplesAndDecaysSlowly) {
    auto bank = std::make_unique<ResonatorBank>();
    std::vector<float> out = processInBlocks(*bank, impulse(30000));
    // Eight lines of (0 + 1) each, times 0.15.
    EXPECT_EQ(out[0], 1.2f);
    std::vector<float> left = channel(out, 0);

    // The period, by autocorrelation over a stretch of the ring.
    double best = -1e9;
    int bestLag = 0;
    for (int lag = 90; lag <= 112; ++lag) {
        double sum = 0.0;
        for (int n = 5000; n < 15000; ++n)
            sum += static_cast<double>(left[n]) * left[n + lag];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, 101);

    // About 0.1 % per period: the feedback of 0.999 and, a little, the
    // smoothing of the spline read.
    const double early = rms(left, 5000, 10060);
    const double late = rms(left, 20000, 25060);
    const double perPeriod = std::pow(late / early, 101.2 / 15000.0);
    EXPECT_GT(perPeriod, 0.995);
    EXPECT_LT(perPeriod, 0.9995);
}

TEST(Resonator, SilenceReachesExactZeroWithDenormalsFlushed) {
    // The DC blocker's tail falls by 0.997 per sample; with denormals flushed
    // it reaches 0 instead of sticking at the smallest denormal.
    FlushDenormals flush;
    auto bank = std::make_unique<ResonatorBank>();
    bank->setMix(0.0f);
    // The impulse goes through first. After 60000 silent frames, both channels of the last frame
    // must be exactly 0.
    processInBlocks(*bank, impulse(100));
    std::vector<float> out = processInBlocks(*bank, std::vector<float>(2 * 60000, 0.0f));
    EXPECT_EQ(out[out.size() - 1], 0.0f);
    EXPECT_EQ(out[out.size() - 2], 0.0f);
}

// One call of 200000 frames must equal calls of 88200, 88200 and 23600 frames, so where the calls
// break must not change the result.
TEST(Resonator, AnyNumberOfFramesPerCall) {
    auto a = std::make_unique<ResonatorBank>();
    auto b = std::make_unique<ResonatorBank>();
    std::vector<float> in(2 * 200000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.001f * static_cast<float>(i));
    std::vector<float> whole = in;
    a->process(whole.data(), 200000);
    std::vector<float> pieces = processInBlocks(*b, in, 88200);
    EXPECT_EQ(whole, pieces);
}
