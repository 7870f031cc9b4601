/*
 * Checks Granulator. It records the incoming stereo into a ring of 352800 frames and replaces it
 * with a sum of grains read from that past. Each grain is shaped by a window of 352800 samples and
 * starts after a random wait drawn from the Random singleton. Most tests set the Random counter
 * first so the draws repeat. ReferenceGranulator restates the scheduling, start choice, gain
 * smoothing and window reads frame by frame, and the last test requires bit-identical output
 * against it.
 */
#include "src/synth/Granulator.h"
#include "helper/Random.h"
#include "tests/synth/SynthTestSupport.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace SynthTest;

namespace {

// Builds a granulator from density, grain length in seconds and pitch. setMaxFrames is always
// called, because without it process gives silence (see CapacityGuards).
std::unique_ptr<Granulator> granulator(float density, float seconds, float pitch,
                                       int maxFrames = 88200) {
    auto g = std::make_unique<Granulator>();
    g->setDensity(density);
    g->setGrainLength(seconds);
    g->setPitch(pitch);
    g->setMaxFrames(maxFrames);
    return g;
}

// Uniform noise in ±0.5, repeatable by seed.
std::vector<float> noise(int frames, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> out(2 * static_cast<size_t>(frames));
    for (float& v : out)
        v = value(random);
    return out;
}

} // namespace

// The window rises over its first 117600 samples (0.5 at 58800) and holds at 1 up to 235199. It
// then falls, mirror-like, to almost 0 at its end.
TEST(Granulator, WindowRisesHoldsAndFalls) {
    auto g = std::make_unique<Granulator>();
    const float* w = g->getWindow();
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[58800], 0.5f);
    for (int n = 117600; n < 235200; n += 997)
        EXPECT_EQ(w[n], 1.0f) << n;
    EXPECT_EQ(w[235199], 1.0f);
    EXPECT_LT(w[352799], 1e-9f);
    // 2-second grains start about 0.854 up the rise.
    EXPECT_NEAR(w[88200], 0.854f, 0.001f);
    // The fall mirrors the rise: w[n] equals w[352800 − n].
    for (int n = 1; n < 117600; n += 1013)
        EXPECT_NEAR(w[n], w[352800 - n], 1e-6f) << n;
}

TEST(Granulator, FirstFrameStartsAGrainAndOutputIsGrainsOnly) {
    // The countdown is 0 right after construction, so the first frame starts a grain of 0.5 ×
    // 44100 = 22050 samples.
    Random::getInstance()->setCounter(100);
    auto g = granulator(0.001f, 0.5f, 1.0f);
    EXPECT_EQ(g->getCountdown(), 0);
    std::vector<float> in = noise(1, 1);
    g->process(in.data(), 1);
    EXPECT_EQ(g->activeGrains(), 1);
    EXPECT_TRUE(g->grain(0).active);
    EXPECT_EQ(g->grain(0).startFrame, 0);
    EXPECT_EQ(g->grain(0).length, 22050.0f);
    // Its reading lies in the silent past: the input does not come through.
    EXPECT_EQ(in[0], 0.0f);
    EXPECT_EQ(in[1], 0.0f);
}

// The loop looks for a call that begins with no grain active and a countdown beyond the 1024
// frames of the call, so that no grain can start during it. That call's output must be silent, and
// the loop stops after the first one found.
TEST(Granulator, NoActiveGrainGivesSilence) {
    Random::getInstance()->setCounter(5000);
    auto g = granulator(0.001f, 0.05f, 1.0f);
    int silentCalls = 0;
    for (int call = 0; call < 200 && silentCalls == 0; ++call) {
        const bool idle = g->activeGrains() == 0 && g->getCountdown() > 1024;
        std::vector<float> in = noise(1024, call);
        g->process(in.data(), 1024);
        if (idle) {
            EXPECT_EQ(peak(in), 0.0f) << call;
            ++silentCalls;
        }
    }
    EXPECT_EQ(silentCalls, 1);
}

TEST(Granulator, GainFollowsTheNumberOfGrains) {
    // A counter at which the second grain waits long enough for the first
    // to be heard alone.
    int counter = 77;
    std::unique_ptr<Granulator> one;
    std::vector<float> buffer = noise(4096, 2);
    // Counters from 77 are tried until the wait for the second grain is longer than 5 × 4096
    // frames.
    do {
        Random::getInstance()->setCounter(counter++);
        one = granulator(0.001f, 1.0f, 1.0f);
        one->process(buffer.data(), 4096);
    } while (one->getCountdown() < 5 * 4096);
    EXPECT_EQ(one->activeGrains(), 1);
    // From 0 the gain approaches 1 by 0.1 % per frame and snaps within 1e-4.
    EXPECT_NEAR(one->getGain(), 1.0f - std::pow(0.999f, 4096.0f), 1e-3f);
    for (int i = 0; i < 4; ++i)
        one->process(buffer.data(), 4096);
    // Four more blocks bring the gap inside 1e-4, where the gain snaps to exactly 1.
    EXPECT_EQ(one->getGain(), 1.0f);

    // At full density with 2 s grains at pitch 2, 40 blocks fill all 32 slots, and the gain
    // settles at 1/√32.
    auto full = granulator(1.0f, 2.0f, 2.0f);
    for (int i = 0; i < 40; ++i) {
        buffer = noise(4096, 10 + i);
        full->process(buffer.data(), 4096);
    }
    EXPECT_EQ(full->activeGrains(), 32);
    EXPECT_EQ(full->getGain(), 1.0f / std::sqrt(32.0f));
}

TEST(Granulator, MeanSpacingFollowsDensity) {
    Random::getInstance()->setCounter(9);
    // The expected mean waits in frames: 44100/128 at density 1 and 44100/10.6 at 0.5. Densities
    // at or below 0 are treated as 0.001, which gives about 92000.
    const float cases[][2] = {
        {1.0f, 44100.0f / 128.0f}, {0.5f, 44100.0f / 10.6f}, {0.0f, 92000.0f}, {-3.0f, 92000.0f}};
    for (const auto& c : cases) {
        auto g = granulator(c[0], 1.0f, 1.0f);
        double sum = 0.0;
        const int draws = 20000;
        for (int i = 0; i < draws; ++i)
            sum += g->scheduleNextGrain(true);
        EXPECT_NEAR(sum / draws / c[1], 1.0, 0.04) << c[0];
    }
}

TEST(Granulator, ADrawOfZeroGivesAFiniteSpacing) {
    // At this counter the next draw is exactly 0, whose -ln is infinite.
    Random::getInstance()->setCounter(2676097);
    EXPECT_EQ(Random::getInstance()->getFloat(1.0f), 0.0f);

    auto g = granulator(1.0f, 2.0f, 2.0f);
    Random::getInstance()->setCounter(2676097);
    const int interval = g->scheduleNextGrain(true);
    // The longest wait the draw can otherwise give: -ln(2^-31) / 128 s.
    EXPECT_EQ(interval, static_cast<int>(-std::log(std::ldexp(1.0, -31)) / 128.0 * 44100.0));
    // With the argument true, the drawn wait replaces the countdown even though it is longer.
    EXPECT_EQ(g->getCountdown(), interval);

    // The cloud goes on: grains start again after that wait.
    std::vector<float> buffer(2 * 4096);
    for (int i = 0; i < 3; ++i)
        g->process(buffer.data(), 4096);
    EXPECT_GT(g->activeGrains(), 1);
}

TEST(Granulator, CapacityGuards) {
    // Before setMaxFrames there is no room for the gains: silence.
    auto unset = std::make_unique<Granulator>();
    std::vector<float> buffer = noise(2048, 4);
    unset->process(buffer.data(), 2048);
    EXPECT_EQ(peak(buffer), 0.0f);
    EXPECT_EQ(unset->activeGrains(), 0);

    // More frames than the maximum are taken in pieces.
    Random::getInstance()->setCounter(31);
    // A maximum of 64 frames against a call of 20000 frames: the call is worked through in pieces
    // and still produces grains and sound.
    auto small = granulator(1.0f, 0.1f, 2.0f, 64);
    std::vector<float> long1 = noise(20000, 5);
    small->process(long1.data(), 20000);
    EXPECT_GT(small->activeGrains(), 0);
    EXPECT_GT(peak(long1), 0.0f);

    // Lengths of 8 s or more are held inside the window.
    auto huge = granulator(1.0f, 30.0f, 1.0f);
    buffer = noise(4096, 6);
    huge->process(buffer.data(), 4096);
    // 30 s would be 1323000 samples, but the grain length stays below the window's 352800.
    EXPECT_LT(huge->grain(0).length, 352800.0f);
    // A negative length with pitch 0 must still give only finite samples.
    auto negative = granulator(1.0f, -1.0f, 0.0f);
    buffer = noise(4096, 7);
    negative->process(buffer.data(), 4096);
    for (float v : buffer)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(Granulator, GrainsReadThePastAtTheirPitch) {
    // A recorded sine of 441 Hz comes back at 220.5 Hz (pitch 0.5) and
    // 882 Hz (pitch 2); long grains, so the pool fills and the sum is steady.
    for (float pitch : {0.5f, 2.0f}) {
        Random::getInstance()->setCounter(12);
        auto g = granulator(0.66f, 2.0f, pitch);
        const int frames = 44100 * 12;
        std::vector<float> signal(2 * static_cast<size_t>(frames));
        for (int n = 0; n < frames; ++n)
            signal[2 * n] = signal[2 * n + 1] =
                0.5f * static_cast<float>(std::sin(2.0 * pi * 441.0 * n / sampleRate));
        for (int done = 0; done < frames; done += 4096)
            g->process(signal.data() + 2 * done, std::min(4096, frames - done));
        std::vector<float> left = channel(signal, 0);
        // Only the part from 8 s on is measured, once the grain pool has filled.
        const size_t begin = 44100 * 8;
        const double shifted = goertzel(left, 441.0 * pitch, begin, left.size());
        const double original = goertzel(left, 441.0, begin, left.size());
        EXPECT_GT(shifted, 100.0 * original) << pitch;
        EXPECT_GT(shifted, 1e-4) << pitch;
    }
}

namespace {

// The granulator as described, grain by grain, for comparison.
struct ReferenceGranulator {
    // remaining counts down from length by pitch and indexes the window. position reads the ring.
    // startFrame is where the grain begins within the current block.
    struct G {
        bool active = false;
        float remaining = 0, length = 0, position = 0, pitch = 1;
        int startFrame = 0;
    };
    float density, grainLength, pitch;
    G grains[32];
    std::vector<float> window = std::vector<float>(352800);
    std::vector<float> left = std::vector<float>(352800, 0.0f);
    std::vector<float> right = std::vector<float>(352800, 0.0f);
    int writeIndex = 0, countdown = 0;
    float gain = 0.0f;

    // The window is copied from a real Granulator. The first schedule is not forced: no wait is
    // below a countdown of 0, so the countdown stays 0 and the first frame starts a grain.
    ReferenceGranulator(float d, float seconds, float p)
        : density(d), grainLength(seconds), pitch(p) {
        Granulator shape;
        for (int n = 0; n < 352800; ++n)
            window[n] = shape.getWindow()[n];
        schedule(false);
    }
    int schedule(bool force) {
        // Densities below 0.001 are raised to it, so the rate stays above 0.
        const float d = density < 0.001f ? 0.001f : density;
        const double rate = 128.0 * (1.0 + std::tanh(pi * d - pi));
        float r = Random::getInstance()->getFloat(1.0f);
        // The draw is held at no less than 2^-31, so the log stays finite.
        if (r < 4.656612873077393e-10f)
            r = 4.656612873077393e-10f;
        const int interval = static_cast<int>(-std::log(static_cast<double>(r)) / rate * 44100.0);
        // A forced draw, made each time a grain starts, always replaces the countdown. Otherwise
        // the draw can only shorten the wait.
        if (force || interval < countdown)
            countdown = interval;
        return interval;
    }
    void process(float* stereo, int frames) {
        for (int j = 0; j < frames; ++j) {
            // The input is recorded after the same rounding by adding and removing 1, and the
            // write index wraps at 352800.
            left[writeIndex] = (stereo[2 * j] + 1.0f) - 1.0f;
            right[writeIndex] = (stereo[2 * j + 1] + 1.0f) - 1.0f;
            writeIndex = (writeIndex + 1) % 352800;
            --countdown;
            // The first free slot gets the new grain. If all 32 are busy, nothing starts and
            // nothing is rescheduled, so the countdown stays at or below 0 and a start is tried
            // again next frame.
            if (countdown <= 0) {
                for (G& g : grains) {
                    if (g.active)
                        continue;
                    const float L = 44100.0f * grainLength;
                    int lo, hi;
                    // The start offsets are relative to the write index. Pitch 1 reads between L −
                    // 1 and 1 frames back; pitch below 1 reads between L + 1 and 1 back. Above 1
                    // the range moves further back: 2 s at pitch 2 gives hi = −176401 and lo =
                    // −264601.
                    if (pitch == 1.0f) {
                        lo = static_cast<int>(1.0f - L);
                        hi = -1;
                    } else if (pitch < 1.0f) {
                        lo = -1 - static_cast<int>(L);
                        hi = -1;
                    } else {
                        hi = -1 - static_cast<int>(2.0f * L * (pitch - 1.0f));
                        lo = hi - static_cast<int>(L);
                    }
                    const double r = Random::getInstance()->getFloat(1.0f);
                    // The offset from lo is (hi − lo − 0.0001) · r, truncated, so a draw just
                    // under 1 stays below hi − lo. The result is wrapped into the ring.
                    int start =
                        (writeIndex + lo + static_cast<int>((hi - lo - 0.0001) * r)) % 352800;
                    if (start < 0)
                        start += 352800;
                    // The grain starts with remaining equal to length, L, and begins sounding at
                    // this frame of the block.
                    g = {true, L, L, static_cast<float>(start), pitch, j};
                    schedule(true);
                    break;
                }
            }
            // The input frame is cleared: the output holds only grains.
            stereo[2 * j] = stereo[2 * j + 1] = 0.0f;
        }
        int n = 0;
        for (G& g : grains)
            n += g.active ? 1 : 0;
        // The target gain is 1/√n when more than one grain is active, and 1 otherwise. It is
        // counted after this block's starts, and the gain moves 0.1 % of the gap per frame.
        const float target = n > 1 ? 1.0f / std::sqrt(static_cast<float>(n)) : 1.0f;
        std::vector<float> gains(frames);
        for (int j = 0; j < frames; ++j) {
            if (gain != target) {
                gain += (target - gain) * 0.001f;
                if (std::fabs(target - gain) < 0.0001f)
                    gain = target;
            }
            gains[j] = gain;
        }
        for (G& g : grains) {
            if (!g.active)
                continue;
            // Each grain plays from its startFrame to the end of the block at window[remaining] ×
            // gain. Once remaining reaches 0 it goes inactive, and its slot is free for starts in
            // the next block.
            for (int j = g.startFrame; j < frames; ++j) {
                const float a = window[static_cast<int>(g.remaining)] * gains[j];
                const int k = static_cast<int>(g.position);
                stereo[2 * j] += left[k] * a;
                stereo[2 * j + 1] += right[k] * a;
                g.position += g.pitch;
                if (g.position >= 352800.0f)
                    g.position -= 352800.0f;
                g.remaining -= g.pitch;
                if (g.remaining <= 0.0f) {
                    g.active = false;
                    break;
                }
            }
            // Reset, so that in later blocks the grain plays from frame 0.
            g.startFrame = 0;
        }
    }
};

} // namespace

// Both runs start from counter 321 and see the same noise in the same block sizes, so their random
// draws line up one for one.
TEST(Granulator, MatchesTheGrainByGrainDescription) {
    const float settings[][3] = {
        {0.66f, 2.0f, 0.5f}, {1.0f, 2.0f, 2.0f}, {0.9f, 0.05f, 1.0f}, {0.7f, 0.3f, 1.5f}};
    for (const auto& setting : settings) {
        const int calls = 60;
        auto sizeOf = [](int call) { return 256 + (call * 1531) % 8000; };
        Random::getInstance()->setCounter(321);
        auto g = granulator(setting[0], setting[1], setting[2]);
        std::vector<std::vector<float>> got;
        for (int call = 0; call < calls; ++call) {
            std::vector<float> buffer = noise(sizeOf(call), call);
            g->process(buffer.data(), sizeOf(call));
            got.push_back(buffer);
        }

        Random::getInstance()->setCounter(321);
        auto reference = std::make_unique<ReferenceGranulator>(setting[0], setting[1], setting[2]);
        for (int call = 0; call < calls; ++call) {
            std::vector<float> buffer = noise(sizeOf(call), call);
            reference->process(buffer.data(), sizeOf(call));
            for (size_t i = 0; i < buffer.size(); ++i)
                ASSERT_EQ(got[call][i], buffer[i]) << setting[2] << " " << call << " " << i;
        }
    }
}
