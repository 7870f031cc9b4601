/*
 * Tests SelvarSounder through its public calls: a failed platform lock, exact silence and the
 * scale chosen for a run. It also covers how note positions and random draws map to frequencies,
 * per-bank voice limits, drone allocation and reuse, the floating-point mode, the output limiter,
 * the master fade, and output that must not depend on the caller's block length. Construction and
 * note events draw from the shared Random generator, so each test sets its counter first and
 * predicts those draws. The last test rebuilds the chain as ReferenceSounder from the same parts,
 * and the two must match sample for sample under one script of events.
 */
#include "helper/CriticalSection.h"
#include "helper/Random.h"
#include "sound/ScaleLibrary.h"
#include "sound/StereoDelay.h"
#include "src/SelvarSounder.h"
#include "src/synth/BitCrusher.h"
#include "src/synth/DroneVoice.h"
#include "src/synth/FastTanh.h"
#include "src/synth/Granulator.h"
#include "src/synth/ModulatedDelay.h"
#include "src/synth/PolyphonicSynth.h"
#include "src/synth/Resonator.h"
#include "src/synth/SimpleSynth.h"
#include "src/synth/SynthPresets.h"
#include "tests/synth/SynthTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

using namespace SynthTest;
using Bank = SelvarSounder::Bank;

namespace {

// The counter is fixed before construction so the scale and base note drawn by the constructor
// repeat from run to run.
std::unique_ptr<SelvarSounder> makeSounder(int counter = 1000) {
    Random::getInstance()->setCounter(counter);
    return std::make_unique<SelvarSounder>();
}

std::vector<float> renderFrames(SelvarSounder& sounder, int frames, int block = 4096) {
    // The buffer is prefilled with 0.5 so any sample the sounder fails to write stands out against
    // expected silence. Requests are cut into blocks, so 10000 frames with a block of 4096 render
    // as 4096, 4096 and 1808.
    std::vector<float> out(2 * static_cast<size_t>(frames), 0.5f);
    for (int done = 0; done < frames; done += block)
        sounder.process(nullptr, out.data() + 2 * done, std::min(block, frames - done));
    return out;
}

} // namespace

namespace {

// A platform lock that can never be taken.
struct BrokenLock : BackendCritSec {
    // Every lock attempt fails, so each guarded path in the sounder is refused.
    bool lock() override { return false; }
    void unlock() override {}
};
struct BrokenLockCreator : BackendCritSec::Creator {
    std::shared_ptr<BackendCritSec> create() override { return std::make_shared<BrokenLock>(); }
};

} // namespace

TEST(SelvarSounder, WithoutItsLockItRendersSilenceAndTakesNoEvent) {
    BrokenLockCreator creator;
    // The creator is in place only while the sounder is built. Resetting it returns later tests to
    // the default lock, while this sounder keeps the failing lock it created.
    CriticalSection::setCreator(&creator);
    auto sounder = makeSounder();
    CriticalSection::setCreator(nullptr);
    sounder->playRedNote();
    EXPECT_EQ(sounder->allocateDroneVoice(0.5f, 0.5f), -1);
    sounder->fadeOut();
    // process must still overwrite the 0.5 prefill with zeros even though it cannot take its lock.
    std::vector<float> out = renderFrames(*sounder, 4096);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(sounder->getSoundingVoices(Bank::Red), 0);
}

TEST(SelvarSounder, FreshSounderRendersExactSilence) {
    auto sounder = makeSounder();
    EXPECT_EQ(sounder->numInputChannels, 0);
    EXPECT_EQ(sounder->numOutputChannels, 2);
    EXPECT_EQ(sounder->sampleRate, 44100.0);
    for (int frames : {1, 512, 4096, 10000}) {
        std::vector<float> out = renderFrames(*sounder, frames, frames);
        for (float v : out)
            ASSERT_EQ(v, 0.0f) << frames;
    }
    // A null sound file and a null output buffer with a nonzero frame count must both be accepted;
    // zero frames must leave the buffer untouched.
    sounder->addSoundFile(nullptr);
    sounder->process(nullptr, nullptr, 100);
    std::vector<float> untouched(8, 0.25f);
    sounder->process(nullptr, untouched.data(), 0);
    EXPECT_EQ(untouched[0], 0.25f);
}

TEST(SelvarSounder, ScaleOfTheRun) {
    const std::wstring five[] = {L"Major", L"Lydian", L"Mixolydian", L"Phrygian",
                                 L"PentatonicMajor"};
    // Eleven runs, counters 0, 397, …, 3970, each drawing its own scale and base note.
    for (int counter = 0; counter < 4000; counter += 397) {
        auto sounder = makeSounder(counter);
        const std::vector<float>& notes = sounder->getScaleNotes();
        const std::wstring& name = sounder->getScaleName();
        EXPECT_TRUE(std::find(std::begin(five), std::end(five), name) != std::end(five));
        // Two octaves give 15 notes for the 7-note scales and 11 for PentatonicMajor.
        EXPECT_EQ(notes.size(), name == L"PentatonicMajor" ? 11u : 15u);
        EXPECT_GE(notes.front(), ScaleLibrary::noteFrequency(48));
        EXPECT_LE(notes.front(), ScaleLibrary::noteFrequency(59));
        // Two octaves up is exactly four times the base, with no rounding difference allowed.
        EXPECT_EQ(notes.back(), 4.0f * notes.front());
        for (size_t i = 1; i < notes.size(); ++i)
            EXPECT_GT(notes[i], notes[i - 1]);
    }
}

TEST(SelvarSounder, PositionNotesSpanTheRun) {
    auto sounder = makeSounder(2024);
    const std::vector<float>& notes = sounder->getScaleNotes();
    const size_t m = notes.size();
    // Each call starts the next merge voice. A position maps to index (size_t)(p·(m − 0.01)); for
    // m = 15, 1.0 gives 14.99 → 14, the last note, and 0.5 gives 7.495 → 7. Positions below 0,
    // above 1 and NaN are expected at the first, last and first note.
    sounder->playMergeNote(0.0f);
    sounder->playMergeNote(1.0f);
    sounder->playMergeNote(0.5f);
    sounder->playMergeNote(-3.0f);
    sounder->playMergeNote(7.0f);
    sounder->playMergeNote(NAN);
    // The merge preset plays at the scale note, the completion preset two
    // octaves below.
    EXPECT_EQ(sounder->getVoiceFrequency(Bank::Merge, 0), notes[0]);
    EXPECT_EQ(sounder->getVoiceFrequency(Bank::Merge, 1), notes[m - 1]);
    EXPECT_EQ(sounder->getVoiceFrequency(Bank::Merge, 2),
              notes[static_cast<size_t>(0.5 * (m - 0.01))]);
    if (m == 15) {
        EXPECT_EQ(sounder->getVoiceFrequency(Bank::Merge, 2), notes[7]);
    }
    EXPECT_EQ(sounder->getVoiceFrequency(Bank::Merge, 3), notes[0]);
    EXPECT_EQ(sounder->getVoiceFrequency(Bank::Merge, 4), notes[m - 1]);
    EXPECT_EQ(sounder->getVoiceFrequency(Bank::Merge, 5), notes[0]);
    EXPECT_EQ(sounder->getSoundingVoices(Bank::Merge), 6);

    sounder->playCompletionNote(1.0f);
    // Position 1.0 picks the last note, and the completion voice sounds at a quarter of it.
    EXPECT_EQ(sounder->getVoiceFrequency(Bank::Completion, 0), 0.25f * notes[m - 1]);
    EXPECT_EQ(sounder->getSoundingVoices(Bank::Blue), 0);
}

TEST(SelvarSounder, ColourNotesAreRandomNotesOfTheRunAndDropWhenFull) {
    auto sounder = makeSounder(31337);
    const std::vector<float>& notes = sounder->getScaleNotes();
    const Bank banks[] = {Bank::Blue, Bank::Green, Bank::Red};
    for (int b = 0; b < 3; ++b) {
        for (int v = 0; v < 17; ++v) {
            // The counter is saved, the draw the next note will use is read, and the counter is
            // rewound, so the sounder makes that same draw.
            const int counter = Random::getInstance()->getCounter();
            const int expected = Random::getInstance()->getInt(static_cast<int>(notes.size()));
            Random::getInstance()->setCounter(counter);
            if (b == 0)
                sounder->playBlueNote();
            else if (b == 1)
                sounder->playGreenNote();
            else
                sounder->playRedNote();
            if (v < 16) {
                // Colour notes sound an octave above the drawn note. The 17th note of a bank finds
                // all 16 voices busy and is dropped, so only the first 16 are checked.
                EXPECT_EQ(sounder->getVoiceFrequency(banks[b], v), 2.0f * notes[expected]);
            }
        }
        EXPECT_EQ(sounder->getSoundingVoices(banks[b]), 16);
    }
    std::vector<float> out = renderFrames(*sounder, 44100);
    EXPECT_GT(rms(out), 0.01);
    // Green notes are the shortest (0.23 s): all have ended by now.
    EXPECT_EQ(sounder->getSoundingVoices(Bank::Green), 0);
    sounder->playGreenNote();
    EXPECT_EQ(sounder->getSoundingVoices(Bank::Green), 1);
}

TEST(SelvarSounder, DroneAllocationReleaseAndReuse) {
    auto sounder = makeSounder();
    for (int i = 0; i < 128; ++i) {
        // Free drones are handed out in index order, each with a level above zero, 128 in all;
        // after that allocation returns -1.
        EXPECT_EQ(sounder->allocateDroneVoice(i / 127.0f, 0.5f), i);
        EXPECT_GT(sounder->getDroneLevel(i), 0.0f);
    }
    EXPECT_EQ(sounder->allocateDroneVoice(0.5f, 0.5f), -1);

    // A released voice fades instead of stopping and stays taken until its level reaches 0.
    sounder->releaseDroneVoice(5);
    // Still fading: not free yet.
    renderFrames(*sounder, 4096);
    EXPECT_GT(sounder->getDroneLevel(5), 0.0f);
    EXPECT_EQ(sounder->allocateDroneVoice(0.5f, 0.5f), -1);
    // tweenSteps gives the frames a tween at this per-frame rate needs to finish. After that many
    // frames voice 5 is silent and is the only free slot.
    const int steps = tweenSteps(0.00001f);
    renderFrames(*sounder, steps);
    EXPECT_EQ(sounder->getDroneLevel(5), 0.0f);
    EXPECT_EQ(sounder->allocateDroneVoice(0.2f, 0.1f), 5);
    EXPECT_EQ(sounder->allocateDroneVoice(0.2f, 0.1f), -1);

    // Out-of-range indices change nothing.
    const float before = sounder->getDroneLevel(0);
    // Each of these calls uses an index outside 0–127; none may change a voice, and getDroneLevel
    // reports 0 for an invalid index.
    sounder->setDroneLevel(-1, 0.5f);
    sounder->setDroneLevel(128, 0.5f);
    sounder->setDronePan(-1, 0.0f);
    sounder->setDroneShape(200, 1.0f);
    sounder->releaseDroneVoice(-1);
    sounder->releaseDroneVoice(128);
    EXPECT_EQ(sounder->getDroneLevel(0), before);
    EXPECT_EQ(sounder->getDroneLevel(-1), 0.0f);
}

TEST(SelvarSounder, ADroneAtRestFallsSilentAndIsFree) {
    // A creature at rest sets its level to 0 every update. The level falls
    // geometrically; with denormals flushed during the render it reaches 0,
    // so the voice is handed out again.
    auto sounder = makeSounder();
    const int voice = sounder->allocateDroneVoice(0.3f, 0.5f);
    ASSERT_EQ(voice, 0);
    EXPECT_EQ(sounder->allocateDroneVoice(0.3f, 0.5f), 1);
    // Voice 1 is released too, so by the end it is free as well, and the final allocation must
    // return the lowest free index, 0.
    sounder->releaseDroneVoice(1);
    std::vector<float> block(2 * 8192);
    int calls = 0;
    // The 2000-call cap turns a level that never reaches zero into a failure instead of a hang.
    while (sounder->getDroneLevel(voice) > 0.0f && calls < 2000) {
        sounder->setDroneLevel(voice, 0.0f);
        sounder->process(nullptr, block.data(), 8192);
        ++calls;
    }
    EXPECT_EQ(sounder->getDroneLevel(voice), 0.0f);
    EXPECT_LT(calls, 2000);
    EXPECT_EQ(sounder->allocateDroneVoice(0.3f, 0.5f), 0);
}

TEST(SelvarSounder, DenormalModeIsRestoredAfterRendering) {
#if defined(__x86_64__) || defined(__SSE2__)
    auto sounder = makeSounder();
    // Rendering may change the floating-point control word but must restore it. The second check
    // requires the bits selected by 0x8040 to be clear before rendering.
    const unsigned int before = _mm_getcsr();
    renderFrames(*sounder, 100);
    EXPECT_EQ(_mm_getcsr(), before);
    EXPECT_EQ(before & 0x8040u, 0u);
#else
    GTEST_SKIP() << "no MXCSR on this architecture";
#endif
}

TEST(SelvarSounder, LimiterHoldsEverySampleWithin099) {
    auto sounder = makeSounder(5);
    // 128 drones at full level with mixed pans and shapes, plus 16 notes per bank on every call,
    // drive the chain hard.
    for (int i = 0; i < 128; ++i) {
        const int v = sounder->allocateDroneVoice(i / 128.0f, (i % 3) * 0.5f);
        sounder->setDroneLevel(v, 1.0f);
        sounder->setDroneShape(v, (i % 4) / 3.0f);
    }
    float highest = 0.0f;
    for (int call = 0; call < 20; ++call) {
        for (int n = 0; n < 16; ++n) {
            sounder->playBlueNote();
            sounder->playGreenNote();
            sounder->playRedNote();
            sounder->playMergeNote(n / 15.0f);
            sounder->playCompletionNote(n / 15.0f);
        }
        std::vector<float> out = renderFrames(*sounder, 4096);
        highest = std::max(highest, peak(out));
    }
    // The last stage multiplies a tanh by 0.99, so no sample may exceed 0.99; the lower bound
    // shows the output really was driven close to that.
    EXPECT_LE(highest, 0.99f);
    EXPECT_GT(highest, 0.95f);
}

TEST(SelvarSounder, FadeFallsMonotonicallyToSilence) {
    auto sounder = makeSounder(77);
    for (int i = 0; i < 20; ++i)
        sounder->allocateDroneVoice(i / 20.0f, 0.5f);
    renderFrames(*sounder, 44100);
    EXPECT_EQ(sounder->getMasterLevel(), 1.0f);
    sounder->fadeOut();
    // fadeOut applies its first step at once, so the level is already just under 1.
    float level = sounder->getMasterLevel();
    EXPECT_LT(level, 1.0f);
    EXPECT_GT(level, 0.99f);

    // The fade takes this many frames: 0.000015 per frame summed in single
    // precision reaches 1 after 66630, a little before the nominal 66667.
    const int steps = tweenSteps(0.000015f);
    EXPECT_NEAR(steps, 66667, 50);
    int frames = 0;
    bool secondFade = false;
    while (frames < steps + 1000) {
        std::vector<float> out = renderFrames(*sounder, 1000, 1000);
        frames += 1000;
        const float now = sounder->getMasterLevel();
        EXPECT_LE(now, level);
        // Every sample lies within the limiter's bound times the level at
        // the start of the block.
        EXPECT_LE(peak(out), 0.99f * level);
        level = now;
        if (!secondFade && frames >= 20000) {
            // A second fade starts from where the first has come.
            sounder->fadeOut();
            // Restarting the fade must never raise the level.
            EXPECT_LE(sounder->getMasterLevel(), level);
            level = sounder->getMasterLevel();
            secondFade = true;
        }
    }
    // The second fade started 20000 frames late; let it finish too.
    renderFrames(*sounder, 30000);
    EXPECT_EQ(sounder->getMasterLevel(), 0.0f);
    std::vector<float> out = renderFrames(*sounder, 8192);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST(SelvarSounder, LongRequestsAreRenderedInPieces) {
    auto whole = makeSounder(99);
    for (int i = 0; i < 10; ++i)
        whole->allocateDroneVoice(i / 10.0f, 0.3f);
    whole->playRedNote();
    whole->playCompletionNote(0.5f);
    std::vector<float> a(2 * 200000, 1.0f);
    whole->process(nullptr, a.data(), 200000);
    whole.reset();

    auto pieces = makeSounder(99);
    for (int i = 0; i < 10; ++i)
        pieces->allocateDroneVoice(i / 10.0f, 0.3f);
    pieces->playRedNote();
    pieces->playCompletionNote(0.5f);
    std::vector<float> b(2 * 200000, 1.0f);
    // 88200 + 88200 + 23600 = 200000 frames. Equal output requires the sounder's result to be
    // independent of how the caller splits the request.
    pieces->process(nullptr, b.data(), 88200);
    pieces->process(nullptr, b.data() + 2 * 88200, 88200);
    pieces->process(nullptr, b.data() + 2 * 176400, 23600);
    EXPECT_EQ(a, b);
    EXPECT_GT(rms(a), 0.01);
}

namespace {

// The sounder as its chain is described, built from the same parts and
// rendered step by step with every voice rendered on its own.
struct ReferenceSounder {
    DroneVoice drones[128];
    // Five banks, indexed 0 to 4 in the order of the presets below: blue, green, red, merge,
    // completion.
    std::unique_ptr<PolyphonicSynth<SimpleSynth>> banks[5];
    StereoDelay synthDelay, mainDelay;
    Granulator low, high;
    Chorus chorus;
    BitCrusher crusher;
    Flanger flanger;
    ResonatorBank resonator;
    // The stereo send buffers hold 88200 frames, so process must never be given a longer block;
    // the script stays at 4000 or fewer.
    std::vector<float> lowSend = std::vector<float>(2 * 88200);
    std::vector<float> highSend = std::vector<float>(2 * 88200);
    ScaleLibrary scales;
    std::vector<float> notes;
    std::wstring name;
    float master = 1.0f;
    // The fade drives master at 0.000015 per frame. Setting progress to 1 in the constructor marks
    // it finished, so master stays at 1 until a fade starts.
    LogTweener<float> fade{&master, 0.000015f};

    ReferenceSounder() {
        for (auto& bank : banks)
            bank = std::make_unique<PolyphonicSynth<SimpleSynth>>();
        fade.progress = 1.0f;
        scales.setCandidateScales(
            {L"Major", L"Lydian", L"Mixolydian", L"Phrygian", L"PentatonicMajor"});
        // Member construction and the draws here must follow the same order as the sounder's, so
        // that both take the same values from the shared generator.
        const double r = Random::getInstance()->getFloat(1.0f);
        // For r in [0, 1) the base note runs from 48 to 59. The empty name makes getNotes draw the
        // scale and write its name back.
        scales.getNotes(notes, 48 + static_cast<int>(11.999900000002526 * r), 2, name);
        const float* presets[] = {SynthPresets::blue, SynthPresets::green, SynthPresets::red,
                                  SynthPresets::merge, SynthPresets::completion};
        for (int b = 0; b < 5; ++b)
            banks[b]->setParameters(17, presets[b]);
        synthDelay.setDelayTime(0.25f);
        synthDelay.setFeedback(0.5f);
        synthDelay.setMix(0.33f);
        mainDelay.setDelayTime(0.66f);
        mainDelay.setFeedback(0.5f);
        mainDelay.setMix(0.25f);
        low.setDensity(0.66f);
        low.setGrainLength(2.0f);
        low.setPitch(0.5f);
        low.setMaxFrames(88200);
        high.setDensity(1.0f);
        high.setGrainLength(2.0f);
        high.setPitch(2.0f);
        high.setMaxFrames(88200);
        crusher.setBits(4.0f);
        crusher.setHoldRate(0.1f);
        crusher.setMix(0.0f, false);
        resonator.setMix(0.33f);
        resonator.setGain(0.025f);
        chorus.setWet(1.0f);
    }

    void note(int bank) {
        // Makes one draw from the generator to pick a scale note, the same draw the sounder's
        // colour note makes.
        banks[bank]->noteOn(notes[Random::getInstance()->getInt(static_cast<int>(notes.size()))]);
    }
    int allocate(float hue, float pan) {
        for (int i = 0; i < 128; ++i) {
            if (drones[i].getLevel() > 0.0f)
                continue;
            // Hue picks a scale note the way merge positions do; with 15 notes, hue 0.5 gives
            // 14.99·0.5 = 7.495, so index 7.
            drones[i].setFrequency(notes[static_cast<size_t>((notes.size() - 0.01) * hue)]);
            drones[i].setPan(pan);
            drones[i].setLevel(0.1f);
            return i;
        }
        return -1;
    }

    // Mirrors the sounder's chain step by step: synth voices one at a time, the synth delay,
    // drones, two granulator sends, chorus, the main delay, crusher, flanger, resonator, limiter
    // and master fade.
    void process(float* out, int frames) {
        const int n = 2 * frames;
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
        for (auto& bank : banks)
            for (int v = 0; v < 16; ++v)
                if (bank->voice(v).isActive())
                    bank->voice(v).render(out, frames);
        // The synth delay sees only the synth voices; drones are added after it, so they bypass
        // it.
        synthDelay.process(out, frames);
        for (DroneVoice& d : drones)
            if (d.getLevel() > 0.0f)
                d.render(out, frames);
        // Copies at 0.2 feed both granulators while the dry signal goes through the chorus; the
        // sends are then mixed back in at 2 and 1.25.
        for (int i = 0; i < n; ++i) {
            lowSend[i] = out[i] * 0.2f;
            highSend[i] = out[i] * 0.2f;
        }
        low.process(lowSend.data(), frames);
        high.process(highSend.data(), frames);
        chorus.process(out, frames);
        for (int i = 0; i < n; ++i) {
            out[i] = out[i] + lowSend[i] * 2.0f;
            out[i] += highSend[i] * 1.25f;
        }
        mainDelay.process(out, frames);
        crusher.process(out, frames);
        flanger.process(out, frames);
        resonator.process(out, frames);
        // A soft limiter: an input of 1.0 becomes tanh(2.83)·0.99, about 0.98, and no output can
        // reach past 0.99.
        for (int i = 0; i < n; ++i)
            out[i] = fastTanh(out[i] * 0.9f * 3.14159265358979f) * 0.99f;
        // This stage runs only once a fade has started. Master scales each frame, and the fade
        // advances one update per frame, so a 1000-frame block moves it 1000 steps.
        if (master < 1.0f)
            for (int j = 0; j < frames; ++j) {
                out[2 * j] *= master;
                out[2 * j + 1] *= master;
                if (fade.progress < 1.0f)
                    fade.update(1.0f);
            }
    }
};

// The same script of events and renders for either sounder.
template <typename Sounder>
std::vector<float> script(Sounder& s, void (*blue)(Sounder&), int (*drone)(Sounder&, float, float),
                          void (*level)(Sounder&, int, float), void (*shape)(Sounder&, int, float),
                          void (*fade)(Sounder&), void (*render)(Sounder&, float*, int)) {
    std::vector<float> all;
    std::vector<float> block(2 * 4096);
    // Forty renders: a blue and a merge note every third call and a new drone on each of the first
    // 24. From call 11 on, the levels of voices 0–6 alternate between 0 and 0.3, and the fade
    // starts at call 30.
    for (int call = 0; call < 40; ++call) {
        if (call % 3 == 0)
            blue(s);
        if (call < 24) {
            const int v = drone(s, call / 24.0f, (call % 5) / 4.0f);
            shape(s, v, (call % 4) / 3.0f);
        }
        if (call > 10)
            level(s, call % 7, call % 2 ? 0.0f : 0.3f);
        if (call == 30)
            fade(s);
        // Frame counts run from 1000 to 4000, within the reference's buffers.
        const int frames = 1000 + 300 * (call % 11);
        render(s, block.data(), frames);
        all.insert(all.end(), block.begin(), block.begin() + 2 * frames);
    }
    return all;
}

} // namespace

TEST(SelvarSounder, RendersTheChainAsDescribed) {
    // Both sounders start from counter 4711 so that they draw the same values.
    Random::getInstance()->setCounter(4711);
    auto sounder = std::make_unique<SelvarSounder>();
    std::vector<float> got = script<SelvarSounder>(
        *sounder,
        [](SelvarSounder& s) {
            s.playBlueNote();
            s.playMergeNote(0.3f);
        },
        [](SelvarSounder& s, float hue, float pan) { return s.allocateDroneVoice(hue, pan); },
        [](SelvarSounder& s, int v, float l) { s.setDroneLevel(v, l); },
        [](SelvarSounder& s, int v, float sh) { s.setDroneShape(v, sh); },
        [](SelvarSounder& s) { s.fadeOut(); },
        [](SelvarSounder& s, float* out, int frames) { s.process(nullptr, out, frames); });
    sounder.reset();

    // The same draws in the same order: voices, base note, scale, granulators.
    Random::getInstance()->setCounter(4711);
    auto reference = std::make_unique<ReferenceSounder>();
    std::vector<float> expected = script<ReferenceSounder>(
        *reference,
        [](ReferenceSounder& s) {
            s.note(0);
            const double m = static_cast<double>(s.notes.size());
            // The same position mapping as the sounder: with 15 notes, 0.3·14.99 = 4.497, so index
            // 4.
            s.banks[3]->noteOn(s.notes[static_cast<size_t>(0.3f * (m - 0.01))]);
        },
        [](ReferenceSounder& s, float hue, float pan) { return s.allocate(hue, pan); },
        [](ReferenceSounder& s, int v, float l) { s.drones[v].setLevel(l); },
        [](ReferenceSounder& s, int v, float sh) {
            if (v >= 0)
                s.drones[v].setShape(sh);
        },
        [](ReferenceSounder& s) {
            // Starting the fade and applying one update at once matches the immediate first step
            // seen in the fade test.
            s.fade.start(0.0f);
            s.fade.update(1.0f);
        },
        [](ReferenceSounder& s, float* out, int frames) { s.process(out, frames); });

    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << i;
    EXPECT_GT(rms(got), 0.01);
}
