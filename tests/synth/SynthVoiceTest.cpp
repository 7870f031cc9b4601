/*
 * Unit tests for SimpleSynth voices and LadderFilter: parameter names, indices and value mapping,
 * band-limited wavetables and their choice by frequency, note timing, attack curves, pitch, glide,
 * waver, parameter tweens, filter state handling and behaviour on extreme or non-finite input.
 * Helpers build an open-sounding voice, render in blocks into zeroed interleaved stereo buffers
 * and restate the two attack curves. Many expected values come from repeating the voice's own
 * single-precision arithmetic rather than from nominal figures. Where random draws matter, the
 * Random counter is set, saved or restored so compared voices see the same numbers.
 */
#include "helper/Random.h"
#include "src/synth/LadderFilter.h"
#include "src/synth/SimpleSynth.h"
#include "tests/synth/SynthTestSupport.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace SynthTest;

namespace {

// A voice with a plain, open sound: saw, filter open, no resonance, mild
// drive, one-second note.
std::unique_ptr<SimpleSynth> plainVoice() {
    // All values are set raw, so they are stored as given: octave 1 leaves the note frequency
    // unchanged, and noteLength 0.5 gives a note of about one second, ending once the clock passes
    // 2 * 0.5.
    auto voice = std::make_unique<SimpleSynth>();
    voice->setParameter(L"waveAmount", 0.0f, true);
    voice->setParameter(L"filterCutoff", 1.0f, true);
    voice->setParameter(L"filterRes", 0.0f, true);
    voice->setParameter(L"distGain", 1.0f, true);
    voice->setParameter(L"noteLength", 0.5f, true);
    voice->setParameter(L"octave", 1.0f, true);
    return voice;
}

// Renders at most block frames per call, so 10000 frames with block 4096 give calls of 4096, 4096
// and 1808. The pointer moves two floats per frame because output is interleaved stereo, and the
// buffer starts at zero because render adds into it.
std::vector<float> renderFrames(MonophonicSynth& voice, int frames, int block = 4096) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 0.0f);
    for (int done = 0; done < frames; done += block)
        voice.render(out.data() + 2 * done, std::min(block, frames - done));
    return out;
}

// Maps 0 to 0 and 1 to 1 as x / (9 - 8x), rising slowly at first: x = 0.5 gives 0.5 / 5 = 0.1. It
// is the expected envelope for attackCurve 1.
float slowCurve(float x) {
    return x / (x + (x - 1.0f) * -9.0f);
}
// Same form with a small coefficient, so it rises early and flattens: x = 0.5 gives about 0.75. It
// is the expected envelope for attackCurve 0.
float fastCurve(float x) {
    return x / (x + (x - 1.0f) * -0.3333333730697632f);
}

} // namespace

// Out-of-range indices give an empty name and a value of 0. Index 17 reads the glide factor, which
// is 1 on a fresh voice, and index 18 reads 0.
TEST(SimpleSynth, ParameterNamesAndIndices) {
    SimpleSynth voice;
    const wchar_t* names[] = {L"waveAmount",
                              L"filterCutoff",
                              L"filterRes",
                              L"filterAttackCurve",
                              L"filterReleaseCurve",
                              L"filterAttackTime",
                              L"filterReleaseTime",
                              L"filterEnvAmount",
                              L"attackCurve",
                              L"releaseCurve",
                              L"attackTime",
                              L"releaseTime",
                              L"noteLength",
                              L"distGain",
                              L"octave",
                              L"detunedSawAmount",
                              L"level",
                              L"glissDown",
                              L"waver"};
    EXPECT_EQ(voice.getNumParameters(), 18);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(voice.getParameterName(i), names[i]) << i;
    EXPECT_EQ(voice.getParameterName(19), L"");
    EXPECT_EQ(voice.getParameterName(-1), L"");
    EXPECT_EQ(voice.getParameter(17), 1.0f);
    EXPECT_EQ(voice.getParameter(18), 0.0f);
    EXPECT_EQ(voice.getParameter(-1), 0.0f);

    // The initial values, in index order.
    const float initial[17] = {0, 0.5f,  0,    0,    0, 0.25f, 0.5f, 0.01f, 0,
                               0, 0.25f, 0.5f, 0.5f, 1, 1,     0,    1};
    // Only the first 17 indices are compared with the table; 17 and 18 are checked above.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(voice.getParameter(i), initial[i]) << i;
}

TEST(SimpleSynth, NonRawValuesAreMapped) {
    SimpleSynth voice;
    // Non-raw octave values give 4 / 2^value, so each step halves the factor, from 4 at 0 down to
    // 0.25 at 4; raw values are stored as they are.
    const float octaves[][2] = {{0, 4}, {1, 2}, {2, 1}, {3, 0.5f}, {4, 0.25f}};
    for (const auto& o : octaves) {
        voice.setParameter(L"octave", o[0], false);
        EXPECT_EQ(voice.getParameter(SimpleSynth::Octave), o[1]) << o[0];
    }
    voice.setParameter(L"octave", 2.0f, true);
    EXPECT_EQ(voice.getParameter(SimpleSynth::Octave), 2.0f);

    voice.setParameter(L"noteLength", 0.0f, false);
    EXPECT_FLOAT_EQ(voice.getParameter(SimpleSynth::NoteLength), 0.05f);
    // Non-raw distGain maps x to 3x + 1, so 1 becomes 4, the same rule the tween test relies on.
    voice.setParameter(L"distGain", 1.0f, false);
    EXPECT_EQ(voice.getParameter(SimpleSynth::DistGain), 4.0f);
    voice.setParameter(L"filterCutoff", 1.0f, false);
    EXPECT_EQ(voice.getParameter(SimpleSynth::FilterCutoff), 1.0f);
    voice.setParameter(L"filterCutoff", 0.5f, false);
    EXPECT_FLOAT_EQ(voice.getParameter(SimpleSynth::FilterCutoff), 0.3f);
    voice.setParameter(L"filterCutoff", 0.5f, true);
    EXPECT_EQ(voice.getParameter(SimpleSynth::FilterCutoff), 0.5f);

    // Flags take > 0.5, raw or not.
    voice.setParameter(L"attackCurve", 0.5f, true);
    // Exactly 0.5 is not above the threshold, so the flag stays 0.
    EXPECT_EQ(voice.getParameter(SimpleSynth::AttackCurve), 0.0f);
    voice.setParameter(L"attackCurve", 0.51f, false);
    EXPECT_EQ(voice.getParameter(SimpleSynth::AttackCurve), 1.0f);

    // Unknown names change nothing.
    voice.setParameter(L"Level", 0.2f, true);
    voice.setParameter(L"", 0.2f, true);
    // Names match exactly, case included: "Level" is not "level", so level keeps its initial 1.
    EXPECT_EQ(voice.getParameter(SimpleSynth::Level), 1.0f);
}

// Each 1024-sample table is checked at every 17th sample, so the points fall at uneven phases. For
// k = 0 that is 127 saw harmonics and odd square harmonics up to 255; for k = 6, only harmonic 1
// for the saw and harmonics 1 and 3 for the square.
TEST(SimpleSynth, WavetablesAreBandLimitedSums) {
    // Saw table k has (128 >> k) - 1 harmonics, square table k the odd ones up
    // to 2 * (128 >> k) - 1, each at 0.5 / i.
    for (int k = 0; k < 7; ++k) {
        const float* saw = SimpleSynth::wavetable(k);
        const float* square = SimpleSynth::wavetable(7 + k);
        const int harmonics = 128 >> k;
        for (int j = 0; j < 1024; j += 17) {
            double expectedSaw = 0.0, expectedSquare = 0.0;
            for (int i = 1; i < harmonics; ++i)
                expectedSaw += 0.5 * std::sin(2.0 * pi * i * j / 1024.0) / i;
            for (int i = 1; i <= 2 * harmonics - 1; i += 2)
                expectedSquare += 0.5 * std::sin(2.0 * pi * i * j / 1024.0) / i;
            EXPECT_NEAR(saw[j], expectedSaw, 2e-5) << k << " " << j;
            EXPECT_NEAR(square[j], expectedSquare, 2e-5) << k << " " << j;
        }
    }
}

TEST(SimpleSynth, TableChoiceByFrequency) {
    // Index 0 covers everything up to 440 Hz; each higher index covers the next 220 Hz band, so
    // (440, 660] gives 1, 1100 gives 3 and 1540 gives 5, and anything above 1540 Hz shares the
    // last table, 6.
    const float cases[][2] = {{100, 0},  {440, 0},  {440.5f, 1}, {660, 1},  {661, 2},  {880, 2},
                              {1100, 3}, {1320, 4}, {1540, 5},   {1541, 6}, {2000, 6}, {20000, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(SimpleSynth::tableIndexFor(c[0]), static_cast<int>(c[1])) << c[0];
        EXPECT_EQ(SimpleSynth::sawTableFor(c[0]), SimpleSynth::wavetable(static_cast<int>(c[1])));
        // Square tables are the saw index offset by 7 in the same table list.
        EXPECT_EQ(SimpleSynth::squareTableFor(c[0]),
                  SimpleSynth::wavetable(7 + static_cast<int>(c[1])));
    }
}

TEST(SimpleSynth, NoteLastsTwiceNoteLengthInSinglePrecision) {
    // The envelope clock sums 1/44100 in single precision and the note ends
    // at the first frame whose clock exceeds 2 * noteLength. For noteLength
    // 0.5 that float sum gives 44122 frames, a little off the nominal 44100:
    // the arithmetic holds, not the round figure.
    float clock = 0.0f;
    // Counts the frames whose clock stays at or below 1.0, which is 2 * noteLength for plainVoice.
    int sounding = 0;
    while (true) {
        clock += 1.0f / 44100.0f;
        if (clock > 1.0f)
            break;
        ++sounding;
    }
    EXPECT_NEAR(sounding, 44100, 50);

    auto voice = plainVoice();
    voice->noteOn(220.0f, 0, 1.0f);
    std::vector<float> out = renderFrames(*voice, sounding);
    // After exactly that many frames the voice still sounds, and its last left sample is nonzero.
    EXPECT_TRUE(voice->isActive());
    EXPECT_NE(out[2 * (sounding - 1)], 0.0f);
    std::vector<float> after(4, 0.0f);
    voice->render(after.data(), 2);
    // One more frame pushes the clock past the limit, so that frame is silent on both channels and
    // the voice turns inactive.
    EXPECT_FALSE(voice->isActive());
    EXPECT_EQ(after[0], 0.0f);
    EXPECT_EQ(after[2], 0.0f);
    // An inactive voice adds nothing.
    std::vector<float> silent(512, 0.0f);
    voice->render(silent.data(), 256);
    EXPECT_EQ(peak(silent), 0.0f);
}

TEST(SimpleSynth, AttackFollowsItsCurve) {
    // The amplitude envelope multiplies the filtered, driven oscillator, so
    // the ratio of a voice with an attack to one without is the envelope.
    for (bool slow : {false, true}) {
        // Reset on each pass, so both curve shapes start from the same counter.
        Random::getInstance()->setCounter(10);
        auto flat = plainVoice();
        flat->setParameter(L"attackTime", 0.0f, true);
        flat->setParameter(L"releaseTime", 0.0f, true);
        auto shaped = plainVoice();
        shaped->setParameter(L"attackTime", 0.25f, true);
        shaped->setParameter(L"releaseTime", 0.0f, true);
        shaped->setParameter(L"attackCurve", slow ? 1.0f : 0.0f, true);
        flat->noteOn(220.0f, 0, 1.0f);
        shaped->noteOn(220.0f, 0, 1.0f);
        const int frames = 20000;
        std::vector<float> a = renderFrames(*flat, frames);
        std::vector<float> b = renderFrames(*shaped, frames);

        // The attack is taken to end at 0.25 * 0.999 * 1.0 seconds; the check pins that float
        // product.
        const float attackEnd = 0.25f * 0.999f * 1.0f;
        EXPECT_FLOAT_EQ(attackEnd, 0.24975f);
        float clock = 0.0f;
        int checked = 0;
        for (int n = 0; n < frames; ++n) {
            // Advanced before use, so frame n is compared at the float sum of n + 1 increments,
            // which matches the voice's own clock.
            clock += 1.0f / 44100.0f;
            // Frames where the flat voice is near zero would make the ratio unstable, so they are
            // skipped; more than half of the frames must still be checked.
            if (std::fabs(a[2 * n]) < 1e-3f)
                continue;
            const float x = clock / attackEnd;
            // For example, on the slow pass a clock of 0.124875 gives x = 0.5 and an expected
            // ratio of 0.1; after the attack end the ratio is 1.
            const float expected = clock < attackEnd ? (slow ? slowCurve(x) : fastCurve(x)) : 1.0f;
            ASSERT_NEAR(b[2 * n] / a[2 * n], expected, 2e-5f) << n;
            // Left and right come out identical, so checking only the left ratio is enough.
            EXPECT_EQ(b[2 * n], b[2 * n + 1]);
            ++checked;
        }
        EXPECT_GT(checked, frames / 2);
    }
}

TEST(SimpleSynth, PitchAndOctave) {
    struct Case {
        float note;
        float octaveValue;
        bool raw;
        double hz;
    };
    const Case cases[] = {
        {220.0f, 1.0f, true, 220.0}, {110.0f, 0.0f, false, 440.0}, {330.0f, 3.0f, false, 165.0}};
    for (const Case& c : cases) {
        auto voice = plainVoice();
        voice->setParameter(L"octave", c.octaveValue, c.raw);
        voice->noteOn(c.note, 0, 1.0f);
        std::vector<float> left = channel(renderFrames(*voice, 30000), 0);
        // Measured from frame 12000 onward, after the start has settled, within 0.2 percent.
        EXPECT_NEAR(zeroCrossingFrequency(left, 12000, 30000), c.hz, c.hz * 0.002) << c.note;
    }
}

TEST(SimpleSynth, WaveAmountChoosesSawOrSquare) {
    // Even harmonics belong to the saw only.
    for (float wave : {0.0f, 1.0f}) {
        auto voice = plainVoice();
        voice->setParameter(L"waveAmount", wave, true);
        // Lower than plainVoice's distGain of 1.
        voice->setParameter(L"distGain", 0.1f, true);
        voice->noteOn(200.0f, 0, 1.0f);
        std::vector<float> left = channel(renderFrames(*voice, 33000), 0);
        // The end of 33075 is past the 33000 rendered frames, so goertzel clamps it to 33000; the
        // window starts a quarter second in.
        const double fundamental = goertzel(left, 200.0, 11025, 33075);
        const double second = goertzel(left, 400.0, 11025, 33075);
        // Before filtering, a saw's second harmonic has half the fundamental's amplitude, which is
        // a power ratio of about 0.25. The square tables have no even harmonics, so their ratio
        // must be near zero.
        if (wave == 0.0f)
            EXPECT_GT(second / fundamental, 0.1);
        else
            EXPECT_LT(second / fundamental, 1e-4);
    }
}

TEST(SimpleSynth, StartDelayIsOneFrameShort) {
    // A delay of n leaves n - 1 frames silent; 0 and 1 both start at once.
    for (int delay : {0, 1, 3, 10}) {
        auto voice = plainVoice();
        voice->noteOn(300.0f, 0, 1.0f);
        renderFrames(*voice, 1000); // phases and filter state away from 0
        // Retriggers the running voice with a start delay.
        voice->noteOn(300.0f, delay, 1.0f);
        std::vector<float> out(2 * 16, 0.0f);
        voice->render(out.data(), 16);
        // For example, a delay of 3 leaves frames 0 and 1 silent, and frame 2 must sound.
        const int silent = delay > 1 ? delay - 1 : 0;
        for (int n = 0; n < silent; ++n)
            EXPECT_EQ(out[2 * n], 0.0f) << delay << " " << n;
        EXPECT_NE(out[2 * silent], 0.0f) << delay;
    }
}

TEST(SimpleSynth, GlideDownAnOctave) {
    // The float sum of 0.00002 reaches 1 after 49969 steps, a little before
    // the nominal 50000: the arithmetic holds.
    const int steps = tweenSteps(0.00002f);
    EXPECT_NEAR(steps, 50000, 50);

    auto voice = plainVoice();
    voice->setParameter(L"noteLength", 2.0f, true);
    voice->noteOn(400.0f, 0, 1.0f);
    renderFrames(*voice, 100);
    EXPECT_EQ(voice->getParameter(17), 1.0f);
    // Non-raw glissDown 1 starts a glide of the factor from 1 to 0.5, moving by 0.00002 of the way
    // each frame.
    voice->setParameter(L"glissDown", 1.0f, false);
    std::vector<float> out = renderFrames(*voice, steps / 2);
    // The glide is linear in progress, so halfway through it the factor is near 0.75.
    EXPECT_NEAR(voice->getParameter(17), 0.75f, 1e-3f);
    // One frame short of the end, the factor is still above 0.5; the next frame lands exactly on
    // 0.5.
    out = renderFrames(*voice, steps - steps / 2 - 1);
    EXPECT_GT(voice->getParameter(17), 0.5f);
    out = renderFrames(*voice, 1);
    EXPECT_EQ(voice->getParameter(17), 0.5f);
    std::vector<float> low = channel(renderFrames(*voice, 20000), 0);
    // The 400 Hz note now sounds at 400 * 0.5 = 200 Hz.
    EXPECT_NEAR(zeroCrossingFrequency(low), 200.0, 1.0);

    // The next note starts at the glide's end at once.
    voice->noteOn(300.0f, 0, 1.0f);
    // noteOn keeps the factor at 0.5, so 300 Hz sounds at 150 Hz, measured from frame 10000.
    EXPECT_EQ(voice->getParameter(17), 0.5f);
    std::vector<float> next = channel(renderFrames(*voice, 30000), 0);
    EXPECT_NEAR(zeroCrossingFrequency(next, 10000), 150.0, 0.5);

    // Gliding back up, with a value at or below 0.5.
    voice->setParameter(L"glissDown", 0.5f, false);
    // The same number of steps brings the factor back to exactly 1.
    renderFrames(*voice, steps);
    EXPECT_EQ(voice->getParameter(17), 1.0f);
}

TEST(SimpleSynth, WaverWandersWithinFivePercent) {
    // Set so that the waver's random targets are the same on every run.
    Random::getInstance()->setCounter(4242);
    auto voice = plainVoice();
    // Raw noteLength 5 keeps the note sounding for about 10 seconds, longer than the 400000 frames
    // (about 9 s) rendered.
    voice->setParameter(L"noteLength", 5.0f, true);
    voice->noteOn(300.0f, 0, 1.0f);
    voice->setParameter(L"waver", 1.0f, false);
    std::vector<float> left = channel(renderFrames(*voice, 400000), 0);
    double lowest = 1e9, highest = 0.0;
    // Pitch is measured over 0.2-second windows (8820 frames) from frame 20000. It must stay
    // within 5 percent of 300 Hz, plus 1 Hz of measuring slack, and must actually move by more
    // than 1 Hz.
    for (size_t begin = 20000; begin + 8820 <= left.size(); begin += 8820) {
        const double hz = zeroCrossingFrequency(left, begin, begin + 8820);
        lowest = std::min(lowest, hz);
        highest = std::max(highest, hz);
    }
    EXPECT_GT(lowest, 300.0 * 0.95 - 1.0);
    EXPECT_LT(highest, 300.0 * 1.05 + 1.0);
    EXPECT_GT(highest - lowest, 1.0);

    // Switched off on an idle voice, the pitch is back at once.
    SimpleSynth idle;
    idle.setParameter(L"waver", 1.0f, false);
    // Switching waver on and then off before any note leaves no pitch offset behind.
    idle.setParameter(L"waver", 0.0f, false);
    idle.setParameter(L"waveAmount", 0.0f, true);
    idle.setParameter(L"filterCutoff", 1.0f, true);
    // Built without plainVoice, so noteLength keeps its initial 0.5 and the 30000 frames fall
    // inside the note.
    idle.noteOn(300.0f, 0, 1.0f);
    std::vector<float> steady = channel(renderFrames(idle, 30000), 0);
    EXPECT_NEAR(zeroCrossingFrequency(steady, 5000), 300.0, 0.5);
}

TEST(SimpleSynth, SetParametersAtOnceMapsEachValue) {
    SimpleSynth voice;
    // On a voice that is not sounding, the rate is not used: values are mapped by the non-raw
    // rules and applied at once.
    voice.setParameters({{L"noteLength", 0.0f}, {L"octave", 0.0f}, {L"glissDown", 1.0f}}, 10.0f);
    // Not sounding: set at once, by the non-raw rules.
    EXPECT_FLOAT_EQ(voice.getParameter(SimpleSynth::NoteLength), 0.05f);
    EXPECT_EQ(voice.getParameter(SimpleSynth::Octave), 4.0f);
    voice.noteOn(100.0f, 0, 1.0f);
    // The glide factor is already at its end of 0.5 when the note starts.
    EXPECT_EQ(voice.getParameter(17), 0.5f);
}

TEST(SimpleSynth, SetParametersTweenMapsOnceAndKeepsMissingNames) {
    auto voice = plainVoice();
    // Raw noteLength 2 keeps the note sounding through the whole tween.
    voice->setParameter(L"noteLength", 2.0f, true);
    voice->setParameter(L"level", 0.7f, true);
    voice->setParameter(L"octave", 2.0f, true);
    voice->noteOn(200.0f, 0, 1.0f);
    renderFrames(*voice, 10);

    // Rate 44100 / 4410: the tween lasts about 4410 frames.
    voice->setParameters({{L"distGain", 1.0f}, {L"octave", 2.0f}}, 10.0f);
    renderFrames(*voice, 1);
    // The start is the stored value itself, not mapped a second time
    // (which would have made it 3 * 1 + 1 = 4 and 2 -> 1).
    EXPECT_NEAR(voice->getParameter(SimpleSynth::DistGain), 1.0f, 1e-4f);
    EXPECT_NEAR(voice->getParameter(SimpleSynth::Octave), 2.0f, 1e-4f);
    // Names missing from the map stay where they are.
    EXPECT_EQ(voice->getParameter(SimpleSynth::Level), 0.7f);
    EXPECT_EQ(voice->getParameter(SimpleSynth::NoteLength), 2.0f);
    EXPECT_EQ(voice->getParameter(SimpleSynth::FilterCutoff), 1.0f);

    const int steps = tweenSteps(10.0f / 44100.0f);
    // Together with the frame rendered earlier, this makes steps / 2 frames, so distGain is
    // halfway from 1 to 4, that is 2.5.
    renderFrames(*voice, steps / 2 - 1);
    EXPECT_NEAR(voice->getParameter(SimpleSynth::DistGain), 2.5f, 0.01f);
    // More than the frames left, so every tween has finished.
    renderFrames(*voice, steps);
    // The ends are the mapped values of the map.
    EXPECT_EQ(voice->getParameter(SimpleSynth::DistGain), 4.0f);
    // Non-raw octave 2 maps to 1, which replaces the raw 2 stored before.
    EXPECT_EQ(voice->getParameter(SimpleSynth::Octave), 1.0f);
    EXPECT_EQ(voice->getParameter(SimpleSynth::Level), 0.7f);
    // A parameter that was never part of the tween stays at plainVoice's value.
    EXPECT_EQ(voice->getParameter(SimpleSynth::WaveAmount), 0.0f);
}

TEST(LadderFilter, CutoffFloorAndKeptState) {
    LadderFilter filter;
    // The defaults are a 440 Hz cutoff and a resonance of 0.9, and cutoffs below 50 Hz are raised
    // to 50.
    EXPECT_EQ(filter.getCutoff(), 440.0);
    EXPECT_EQ(filter.getResonance(), 0.9);
    filter.setCutoffAndResonance(10.0f, 0.0f);
    EXPECT_EQ(filter.getCutoff(), 50.0);
    filter.setCutoffAndResonance(1000.0f, 0.0f);
    EXPECT_EQ(filter.getCutoff(), 1000.0);

    // Retuning keeps the state; updateCoefficients clears it.
    LadderFilter a, b;
    a.setCutoffAndResonance(1000.0f, 0.3f);
    b.setCutoffAndResonance(1000.0f, 0.3f);
    for (int i = 0; i < 100; ++i) {
        a.process(0.5f);
        b.process(0.5f);
    }
    // Setting the same values again leaves the state alone, so a still matches b, which was not
    // retuned.
    a.setCutoffAndResonance(1000.0f, 0.3f);
    EXPECT_EQ(a.process(0.5f), b.process(0.5f));
    b.setCutoffAndResonance(2000.0f, 0.3f);
    a.setCutoffAndResonance(2000.0f, 0.3f);
    // After both filters move to 2000 Hz, they still match sample for sample, since neither state
    // was cleared.
    EXPECT_EQ(a.process(0.5f), b.process(0.5f));
    EXPECT_NE(a.process(0.5f), 0.0f);
    // Clearing the state makes a behave like a fresh filter with the same settings that also
    // called updateCoefficients.
    a.updateCoefficients();
    LadderFilter fresh;
    fresh.setCutoffAndResonance(2000.0f, 0.3f);
    fresh.updateCoefficients();
    EXPECT_EQ(a.process(0.5f), fresh.process(0.5f));
}

TEST(LadderFilter, SettlesBelowAConstantInput) {
    // The soft clip sits inside the last stage's loop, so the DC gain is
    // below 1 and depends on the cutoff.
    const float cases[][2] = {{1000.0f, 0.417f}, {440.0f, 0.371f}};
    for (const auto& c : cases) {
        LadderFilter filter;
        filter.setCutoffAndResonance(c[0], 0.0f);
        float y = 0.0f;
        for (int i = 0; i < 44100; ++i)
            y = filter.process(0.5f);
        EXPECT_NEAR(y, c[1], 0.002f) << c[0];
    }
}

TEST(LadderFilter, NonFiniteInputOrStateResetsAndGivesZero) {
    const float bad[] = {INFINITY, -INFINITY, NAN};
    for (float input : bad) {
        LadderFilter filter, reference;
        filter.setCutoffAndResonance(800.0f, 0.5f);
        reference.setCutoffAndResonance(800.0f, 0.5f);
        for (int i = 0; i < 50; ++i)
            filter.process(0.3f);
        // A non-finite input returns 0 and clears the state.
        EXPECT_EQ(filter.process(input), 0.0f);
        // Cleared: it goes on like a fresh filter.
        for (int i = 0; i < 50; ++i) {
            const float y = filter.process(0.3f);
            ASSERT_TRUE(std::isfinite(y));
            // The filter's state was built up before the bad input, yet it now tracks a filter
            // that has only seen the good inputs.
            EXPECT_EQ(y, reference.process(0.3f));
        }
    }

    // Inputs so large that the stages overflow: every output stays finite,
    // and normal input afterwards gives normal output.
    LadderFilter filter;
    // The highest resonance and a high cutoff, driven by alternating full-scale inputs.
    filter.setCutoffAndResonance(11000.0f, 1.0f);
    for (int i = 0; i < 1000; ++i) {
        const float y = filter.process(i % 2 ? FLT_MAX : -FLT_MAX);
        ASSERT_TRUE(std::isfinite(y)) << i;
    }
    filter.updateCoefficients();
    // After clearing and retuning, it settles to the same 0.417 as a fresh filter at 1000 Hz.
    filter.setCutoffAndResonance(1000.0f, 0.0f);
    float y = 0.0f;
    for (int i = 0; i < 44100; ++i)
        y = filter.process(0.5f);
    EXPECT_NEAR(y, 0.417f, 0.002f);
}

TEST(SimpleSynth, ExtremeFrequenciesStayInTheTables) {
    // An increment of a whole table or more per frame, or a negative one,
    // must not read outside the tables (checked under AddressSanitizer).
    for (float f : {50000.0f, 1e9f, -300.0f, INFINITY, NAN}) {
        auto voice = plainVoice();
        // Negative, infinite and NaN frequencies are included; the only check is that every output
        // sample is finite.
        voice->noteOn(f, 0, 1.0f);
        std::vector<float> out = renderFrames(*voice, 2000);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v)) << f;
    }
}

namespace {

// A set of voices with varied settings and notes, made the same way twice.
std::vector<std::unique_ptr<SimpleSynth>> variedVoices(int count, unsigned seed) {
    // Both the Random counter and the local generator are seeded from the same seed, so two calls
    // with one seed build identical sets of voices.
    Random::getInstance()->setCounter(static_cast<int>(seed));
    std::vector<std::unique_ptr<SimpleSynth>> voices;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        auto voice = std::make_unique<SimpleSynth>();
        // Only the first 17 parameters are randomised, by the non-raw rules; glissDown and waver
        // are left alone.
        for (int p = 0; p < 17; ++p)
            voice->setParameter(voice->getParameterName(p), unit(random), false);
        // Raw noteLength between 0.02 and 0.12 gives notes of 0.04 to 0.24 seconds, so many end
        // within the render.
        voice->setParameter(L"noteLength", 0.02f + 0.1f * unit(random), true);
        // Some voices get a zero filter release and some a zero attack, to cover the edge cases.
        if (i % 3 == 0)
            voice->setParameter(L"filterReleaseTime", 0.0f, true);
        if (i % 4 == 1)
            voice->setParameter(L"attackTime", 0.0f, true);
        // Start delays of 0, 700, 1400, 2100 or 2800 frames, by voice index.
        voice->noteOn(80.0f + 900.0f * unit(random), (i % 5) * 700, 1.0f);
        voices.push_back(std::move(voice));
    }
    return voices;
}

} // namespace

// Rendering all voices through renderVoices must give exactly the same sum as rendering each voice
// in turn into one buffer. Block sizes vary from 1 frame up to the full 5000-frame buffer, and
// events are changed between calls.
TEST(SimpleSynth, VoicesRenderedTogetherMatchEachOnItsOwn) {
    for (unsigned seed : {1u, 2u, 3u}) {
        auto together = variedVoices(11, seed);
        auto alone = variedVoices(11, seed);
        std::vector<float> a(2 * 5000, 0.0f), b(2 * 5000, 0.0f);
        const int sizes[] = {1, 64, 4096, 333, 5000, 2500, 5000, 4096};
        for (int call = 0; call < 8; ++call) {
            const int frames = sizes[call];
            // Events between calls: a glide and a waver (those voices render
            // on their own), a tween, restarted notes.
            if (call == 2) {
                together[4]->setParameter(L"glissDown", 1.0f, false);
                alone[4]->setParameter(L"glissDown", 1.0f, false);
                // Switching waver on draws a target: the same draw for both.
                const int counter = Random::getInstance()->getCounter();
                together[7]->setParameter(L"waver", 1.0f, false);
                Random::getInstance()->setCounter(counter);
                alone[7]->setParameter(L"waver", 1.0f, false);
            }
            if (call == 3) {
                // A tween of the filter cutoff at rate 100, lasting about 441 frames.
                together[1]->setParameters({{L"filterCutoff", 0.9f}}, 100.0f);
                alone[1]->setParameters({{L"filterCutoff", 0.9f}}, 100.0f);
            }
            if (call == 5)
                for (int v : {0, 2, 3, 9}) {
                    // Restarts notes on some voices, with velocity 0.7 and a short delay.
                    together[v]->noteOn(300.0f + v, v, 0.7f);
                    alone[v]->noteOn(300.0f + v, v, 0.7f);
                }
            // Cleared before each call because render adds to what is already there.
            std::fill(a.begin(), a.end(), 0.0f);
            std::fill(b.begin(), b.end(), 0.0f);
            std::vector<SimpleSynth*> list;
            for (auto& v : together)
                list.push_back(v.get());
            // Waver draws random numbers while rendering: both sets draw
            // from the same counter, in voice order.
            const int counter = Random::getInstance()->getCounter();
            SimpleSynth::renderVoices(list.data(), static_cast<int>(list.size()), a.data(), frames);
            // Resets the counter so the voices rendered one by one draw the same numbers in the
            // same voice order.
            Random::getInstance()->setCounter(counter);
            for (auto& v : alone)
                v->render(b.data(), frames);
            for (int i = 0; i < 2 * frames; ++i)
                ASSERT_EQ(a[i], b[i]) << seed << " " << call << " " << i;
            for (size_t v = 0; v < together.size(); ++v) {
                // Besides the audio, the active state and the glide factor must match for each
                // voice.
                ASSERT_EQ(together[v]->isActive(), alone[v]->isActive()) << v;
                ASSERT_EQ(together[v]->getParameter(17), alone[v]->getParameter(17)) << v;
            }
        }
    }
}
