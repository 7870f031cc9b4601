/*
 * Checks DroneVoice, an oscillator with frequency, shape, pan and level that renders into
 * interleaved stereo. Level and pan do not jump to a new value: they glide over about 100000
 * samples. The tests check that glide, the sine at shape 0 and the squarer wave at shape 1, and
 * that retuning does not restart the wave. They also check that a level set to 0 on every update
 * reaches exactly 0 with denormals flushed. Finally, renderVoices on a list of voices must give
 * bit-identical output and state to rendering each voice alone. The measuring helpers come from
 * SynthTestSupport.
 */
#include "src/synth/DroneVoice.h"
#include "src/synth/FlushDenormals.h"
#include "tests/synth/SynthTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace SynthTest;

namespace {

// Splits a long render into calls of at most block frames, each writing its own slice of one
// buffer. For example, 10000 frames give calls of 4096, 4096 and 1808. Many callers use it only to
// move the voice's glides along and ignore the returned samples.
std::vector<float> renderFrames(DroneVoice& voice, int frames, int block = 4096) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 0.0f);
    for (int done = 0; done < frames; done += block)
        voice.render(out.data() + 2 * done, std::min(block, frames - done));
    return out;
}

} // namespace

TEST(DroneVoice, SwitchedOnAtOnceThenGlides) {
    DroneVoice voice;
    voice.setFrequency(440.0f);
    voice.setPan(1.0f);
    voice.setLevel(0.1f);
    // Right after setLevel the level is already above 0 but tiny, because its first glide step has
    // already been taken.
    EXPECT_GT(voice.getLevel(), 0.0f);
    EXPECT_LT(voice.getLevel(), 1e-5f);

    // The log curve: three quarters of the way at half the progress. The
    // float sum of 0.00001 per sample reaches 1 after 99902 steps, a little
    // before the nominal 100000 samples: the arithmetic holds. The level has
    // had its first step at once, the pan has not.
    const int steps = tweenSteps(0.00001f);
    EXPECT_NEAR(steps, 100000, 150);
    // Together with the step already taken, this leaves the level halfway through its steps, at
    // 0.075, three quarters of 0.1. The pan reads 0.75 at this point too.
    renderFrames(voice, steps / 2 - 1);
    EXPECT_NEAR(voice.getLevel(), 0.075f, 2e-4f);
    EXPECT_NEAR(voice.getPan(), 0.75f, 1e-3f);
    renderFrames(voice, steps - steps / 2);
    // After the remaining frames the level sits exactly at 0.1. The pan, one step behind, still
    // needs the single frame rendered next.
    EXPECT_EQ(voice.getLevel(), 0.1f);
    EXPECT_LT(voice.getPan(), 1.0f);
    renderFrames(voice, 1);
    EXPECT_EQ(voice.getPan(), 1.0f);

    // A level of 0 set on a new voice reads 0 at once: there is no glide from 0 to 0.
    DroneVoice silent;
    silent.setLevel(0.0f);
    EXPECT_EQ(silent.getLevel(), 0.0f);
}

TEST(DroneVoice, PureSineAtShapeZero) {
    DroneVoice voice;
    voice.setFrequency(440.0f);
    voice.setPan(0.0f);
    voice.setLevel(1.0f);
    // 100001 frames is more than the roughly 99902 glide steps, so level and pan have arrived
    // before anything is measured.
    renderFrames(voice, 100001);
    ASSERT_EQ(voice.getLevel(), 1.0f);
    std::vector<float> out = renderFrames(voice, 44100);
    std::vector<float> left = channel(out, 0);
    // At pan 0 all the sound goes to the left channel, and the right channel is exactly silent.
    EXPECT_EQ(peak(channel(out, 1)), 0.0f);
    EXPECT_NEAR(zeroCrossingFrequency(left), 440.0, 0.05);
    EXPECT_NEAR(peak(left), 1.0f, 0.01f);
    // Nothing but the fundamental.
    const double fundamental = goertzel(left, 440.0);
    // The helper's measure of a full-level sine at 440 Hz reads about 0.25. The third harmonic
    // must be under a millionth of that.
    EXPECT_NEAR(fundamental, 0.25, 0.01);
    EXPECT_LT(goertzel(left, 1320.0) / fundamental, 1e-6);
}

TEST(DroneVoice, ShapeBendsTowardsHalfATanh) {
    DroneVoice voice;
    voice.setFrequency(220.0f);
    voice.setLevel(1.0f);
    voice.setPan(0.5f);
    renderFrames(voice, 100001);
    voice.setShape(1.0f);
    std::vector<float> out = renderFrames(voice, 44100);
    // Half to each side at pan 0.5; the shaped wave stays within 0.5.
    std::vector<float> left = channel(out, 0);
    // At pan 0.5 both channels are sample for sample equal.
    EXPECT_EQ(left, channel(out, 1));
    EXPECT_LE(peak(left), 0.25f);
    EXPECT_GT(peak(left), 0.24f);
    // Squarer: odd harmonics appear.
    EXPECT_GT(goertzel(left, 660.0) / goertzel(left, 220.0), 1e-3);
}

// The wave is played for 1000 frames at 300 Hz and then retuned to 301 Hz. The first new sample
// lies within 0.05 of the last old one, so the oscillator carries on from where it was rather than
// starting over.
TEST(DroneVoice, RetuningKeepsThePhase) {
    DroneVoice voice;
    voice.setFrequency(300.0f);
    voice.setLevel(1.0f);
    voice.setPan(0.0f);
    renderFrames(voice, 100001);
    std::vector<float> before = channel(renderFrames(voice, 1000), 0);
    voice.setFrequency(301.0f);
    std::vector<float> after = channel(renderFrames(voice, 1), 0);
    EXPECT_NEAR(after[0], before.back(), 0.05f);
}

TEST(DroneVoice, LevelSetToZeroEveryUpdateReachesZero) {
    // A creature at rest sets level 0 every update: the level falls
    // geometrically and, with denormals flushed as in the sounder's render,
    // reaches exact 0.
    FlushDenormals flush;
    DroneVoice voice;
    voice.setFrequency(300.0f);
    voice.setLevel(0.1f);
    // 735 frames per update is 44100 / 735 = 60 updates a second.
    std::vector<float> block(2 * 735);
    int updates = 0;
    // The cap of 20000 updates keeps the loop finite if the level never reaches 0. The check below
    // fails if the cap was hit.
    while (voice.getLevel() > 0.0f && updates < 20000) {
        voice.setLevel(0.0f);
        voice.render(block.data(), 735);
        ++updates;
    }
    EXPECT_EQ(voice.getLevel(), 0.0f);
    EXPECT_LT(updates, 20000);
}

TEST(DroneVoice, VoicesRenderedTogetherMatchEachOnItsOwn) {
    // Voice counts from 1 to 9 are tried, including odd ones.
    for (int count : {1, 3, 4, 7, 9}) {
        std::vector<DroneVoice> together(count), alone(count);
        for (int i = 0; i < count; ++i) {
            // The two sets get the same settings voice by voice, so any difference can only come
            // from the way they are rendered.
            for (auto* set : {&together, &alone}) {
                DroneVoice& v = (*set)[i];
                v.setFrequency(100.0f + 37.0f * i);
                v.setShape(i % 3 == 0 ? 0.0f : 0.3f * i);
                v.setPan(0.1f * i);
                v.setLevel(0.05f + 0.01f * i);
            }
        }
        std::vector<DroneVoice*> list;
        for (DroneVoice& v : together)
            list.push_back(&v);
        for (int call = 0; call < 12; ++call) {
            // Block sizes vary from a single frame upwards: call 0 is 1 frame, call 1 is 1238
            // frames, call 2 is 2475 frames.
            const int frames = 1 + (call * 1237) % 5000;
            // Every third call changes level and pan between renders, some levels to 0, so both
            // paths must follow new glides in the same way.
            if (call % 3 == 1) {
                for (int i = 0; i < count; ++i) {
                    const float level = (i + call) % 4 == 0 ? 0.0f : 0.02f * (i + 1);
                    together[i].setLevel(level);
                    alone[i].setLevel(level);
                    together[i].setPan(0.5f + 0.05f * (call % 5));
                    alone[i].setPan(0.5f + 0.05f * (call % 5));
                }
            }
            // Both buffers start at 0.25 rather than 0, so what each path does with samples
            // already in the buffer is compared too.
            std::vector<float> a(2 * static_cast<size_t>(frames), 0.25f), b = a;
            DroneVoice::renderVoices(list.data(), count, a.data(), frames);
            for (DroneVoice& v : alone)
                v.render(b.data(), frames);
            // Exact equality is required, not closeness: both paths must do the same float
            // arithmetic.
            for (size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ(a[i], b[i]) << count << " " << call << " " << i;
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(together[i].getLevel(), alone[i].getLevel());
                ASSERT_EQ(together[i].getPan(), alone[i].getPan());
            }
        }
    }
}
