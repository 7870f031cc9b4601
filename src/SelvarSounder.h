#pragma once

#include "sound/Sounder.h"

// The game's sounder: renders every audio buffer (stereo, 44100 Hz) and
// turns the game's sound events into notes. Every event and every render
// holds the sounder's lock for its whole body.
//
// The events are virtual so that tests of the game can observe them.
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

    // The private state is built with the synthesis.
};
