/*
 * Checks a bank of SimpleSynth voices held by PolyphonicSynth. The first test checks that one
 * setParameters call reaches every voice. The second checks how noteOn picks a voice: a note is
 * dropped while all voices are busy, and a voice that has finished is reused. The third checks
 * that an array longer than the voice's parameter list is refused, with a line written to the
 * DebugLog file. Each bank is built on the heap and driven only through setParameters, noteOn,
 * render and the voice accessors.
 */
#include "helper/DebugLog.h"
#include "src/synth/PolyphonicSynth.h"
#include "src/synth/SimpleSynth.h"
#include "src/synth/SynthPresets.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <vector>

using Bank = PolyphonicSynth<SimpleSynth>;

// Each preset goes into a new bank, so no value left over from an earlier preset can hide a voice
// that missed the write.
TEST(PolyphonicSynth, PresetsReadBackOnEveryVoice) {
    const float* presets[] = {SynthPresets::blue, SynthPresets::green, SynthPresets::red,
                              SynthPresets::merge, SynthPresets::completion};
    for (const float* preset : presets) {
        auto bank = std::make_unique<Bank>();
        bank->setParameters(SynthPresets::valueCount, preset);
        for (int v = 0; v < Bank::voiceCount; ++v)
            for (int i = 0; i < SynthPresets::valueCount; ++i)
                EXPECT_EQ(bank->voice(v).getParameter(i), preset[i]) << v << " " << i;
        // Glide and waver stay off.
        EXPECT_EQ(bank->voice(0).getParameter(17), 1.0f);
    }
    auto bank = std::make_unique<Bank>();
    bank->setParameters(SynthPresets::valueCount, SynthPresets::blue);
    // Two entries of the blue preset are checked against literal numbers on a voice in the middle
    // of the bank, not against the preset array itself.
    EXPECT_EQ(bank->voice(7).getParameter(14), 2.0f);
    EXPECT_EQ(bank->voice(7).getParameter(16), 0.3f);
}

TEST(PolyphonicSynth, SeventeenthNoteIsDroppedAndFreedVoicesAreReused) {
    auto bank = std::make_unique<Bank>();
    bank->setParameters(SynthPresets::valueCount, SynthPresets::green); // 0.23 s notes
    // The buffer holds 4096 interleaved stereo frames, and no render call below asks for more than
    // that.
    std::vector<float> buffer(2 * 4096, 0.0f);

    // Voice 0 starts first and so ends first.
    bank->noteOn(100.0f);
    // Rendering 1000 frames before the other fifteen notes start gives voice 0 a head start, so it
    // is the first voice whose note ends.
    bank->render(buffer.data(), 1000);
    for (int v = 1; v < 16; ++v)
        bank->noteOn(100.0f + v);
    EXPECT_EQ(bank->activeVoices(), 16);
    // Every voice is busy, so this note is dropped: the count stays 16, and the loop below finds
    // no voice holding 999 Hz.
    bank->noteOn(999.0f);
    EXPECT_EQ(bank->activeVoices(), 16);
    // Under the green preset, getFrequency reads twice the value passed to noteOn: 100 gives 200
    // on voice 0.
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(bank->voice(v).getFrequency(), 2.0f * (100.0f + v)) << v;

    // Render until voice 0's note has ended but not the others.
    int rendered = 1000;
    // Rendering in steps of 100 frames overshoots the end of the note by at most 100, hence the
    // tolerance of 101 below.
    while (bank->voice(0).isActive()) {
        bank->render(buffer.data(), 100);
        rendered += 100;
    }
    // Twice 0.11584158 s at 44100 Hz is about 10217 frames, and this count includes the first 1000
    // frames.
    EXPECT_NEAR(rendered, 2 * 0.11584158 * 44100, 101);
    EXPECT_EQ(bank->activeVoices(), 15);
    // The note goes to voice 0, the only voice that is free: 300 is read back as 600.
    bank->noteOn(300.0f);
    EXPECT_EQ(bank->voice(0).getFrequency(), 600.0f);
    EXPECT_EQ(bank->activeVoices(), 16);

    // Once all have ended, the lowest-numbered voices are taken first.
    for (int i = 0; i < 20; ++i)
        bank->render(buffer.data(), 4096);
    // 20 × 4096 = 81920 frames, far longer than any note here, so every voice has ended.
    EXPECT_EQ(bank->activeVoices(), 0);
    // With all voices free, the notes go to voices 0 and 1 in that order (50 → 100, 60 → 120), and
    // voice 2 stays idle.
    bank->noteOn(50.0f);
    bank->noteOn(60.0f);
    EXPECT_EQ(bank->voice(0).getFrequency(), 100.0f);
    EXPECT_EQ(bank->voice(1).getFrequency(), 120.0f);
    EXPECT_FALSE(bank->voice(2).isActive());
}

TEST(PolyphonicSynth, TooManyValuesAreRefusedWithALogLine) {
    // DebugLog is a singleton. It is switched on so that the refusal is written to the file that
    // is read back below.
    DebugLog* log = DebugLog::getInstance();
    log->setEnabled(true);
    auto bank = std::make_unique<Bank>();
    float values[19];
    for (int i = 0; i < 19; ++i)
        values[i] = 0.75f;
    bank->setParameters(19, values);
    // Voice 3 is compared with a default SimpleSynth over the first 17 parameters: none of the 19
    // values of 0.75 got through.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(bank->voice(3).getParameter(i), SimpleSynth().getParameter(i)) << i;

    // The whole log file is read into one string in binary mode.
    std::ifstream in(log->getFilePath().getUTF8Path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("PolyphonicSynth: Number of parameters in file is greater than synth's "
                        "number of parameters."),
              std::string::npos);
    log->setEnabled(false);

    // 18 values also set "glissDown": the next note starts an octave down.
    values[17] = 1.0f;
    // 18 values are accepted. Slot 17 is written as 1.0 but reads 0.5 after noteOn, so noteOn
    // changes that slot.
    bank->setParameters(18, values);
    bank->noteOn(200.0f);
    EXPECT_EQ(bank->voice(0).getParameter(17), 0.5f);
}
