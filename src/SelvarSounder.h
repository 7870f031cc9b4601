#pragma once

#include "application/Tweener.h"
#include "helper/CriticalSection.h"
#include "sound/ScaleLibrary.h"
#include "sound/Sounder.h"
#include "sound/StereoDelay.h"
#include "src/synth/BitCrusher.h"
#include "src/synth/DroneVoice.h"
#include "src/synth/Granulator.h"
#include "src/synth/ModulatedDelay.h"
#include "src/synth/PolyphonicSynth.h"
#include "src/synth/Resonator.h"
#include "src/synth/SimpleSynth.h"

#include <string>
#include <vector>

// The game's sounder: renders every audio buffer (stereo, 44100 Hz) and
// turns the game's sound events into notes. Every event and every render
// holds the sounder's lock for its whole body.
//
// The events are virtual so that tests of the game can observe them.
//
// The object holds most of the buffers it renders with (about 4 MB, and the
// granulators' 8 MB besides): make it on the heap.
class SelvarSounder : public Sounder {
public:
    SelvarSounder();
    ~SelvarSounder() override;

    SelvarSounder(const SelvarSounder&) = delete;
    SelvarSounder& operator=(const SelvarSounder&) = delete;

    void process(const float* input, float* output, int frames) override;
    void addSoundFile(std::shared_ptr<SoundFileLoader> loader) override;

    virtual void playBlueNote();
    virtual void playGreenNote();
    virtual void playRedNote();
    // position 0 plays the lowest note of the run, 1 the highest.
    virtual void playMergeNote(float position);
    virtual void playCompletionNote(float position);

    // The index (0..127) of a drone voice now sounding, or -1 when all sound.
    virtual int allocateDroneVoice(float hue, float pan);
    virtual void releaseDroneVoice(int voice);
    virtual void setDroneLevel(int voice, float level);
    virtual void setDronePan(int voice, float pan);
    virtual void setDroneShape(int voice, float shape);

    virtual void fadeOut();

    // For inspection (tests, tools); each takes the lock like an event.
    enum class Bank { Blue, Green, Red, Merge, Completion };
    int getSoundingVoices(Bank bank);
    // The frequency (octave applied) of a bank's voice's latest note.
    float getVoiceFrequency(Bank bank, int voice);
    float getDroneLevel(int voice);
    float getMasterLevel();
    // Fixed at construction.
    const std::vector<float>& getScaleNotes() const { return scaleNotes; }
    const std::wstring& getScaleName() const { return scaleName; }

    static constexpr int droneCount = 128;
    // The largest piece rendered at once; longer requests are rendered in
    // pieces of this size.
    static constexpr int maxFrames = 88200;

private:
    void renderPiece(float* output, int frames);
    // A random note of the run on the bank.
    void playScaleNote(PolyphonicSynth<SimpleSynth>& bank);
    void playPositionNote(PolyphonicSynth<SimpleSynth>& bank, float position);
    PolyphonicSynth<SimpleSynth>& bankFor(Bank bank);

    DroneVoice droneVoices[droneCount];
    PolyphonicSynth<SimpleSynth> blueSynth;
    PolyphonicSynth<SimpleSynth> greenSynth;
    PolyphonicSynth<SimpleSynth> redSynth;
    PolyphonicSynth<SimpleSynth> mergeSynth;
    PolyphonicSynth<SimpleSynth> completionSynth;
    StereoDelay synthDelay;
    StereoDelay mainDelay;
    Granulator lowGranulator;
    Granulator highGranulator;
    Chorus chorus;
    BitCrusher bitCrusher;
    Flanger flanger;
    ResonatorBank resonatorBank;
    float sendLevel;
    float lowSend[2 * maxFrames];
    float highSend[2 * maxFrames];
    ScaleLibrary scales;
    std::vector<float> scaleNotes;
    std::wstring scaleName;
    CriticalSection lock;
    float masterLevel;
    LogTweener<float> masterFade;
};
