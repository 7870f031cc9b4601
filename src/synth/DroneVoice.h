#pragma once

#include "application/Tweener.h"

// The sustained tone of one creature: a sine from a rotation oscillator,
// bent towards 0.5 tanh(pi x) by its shape, with a level and a pan that
// glide (100000 samples for a full change) towards the values last set.
// The voice sounds while its level is above 0. 44100 Hz.
class DroneVoice {
public:
    DroneVoice();

    // Retunes without resetting the phase.
    void setFrequency(float hz);
    void setShape(float newShape) { shape = newShape; }
    // A voice being switched on has a level above 0 at once.
    void setLevel(float newLevel);
    void setPan(float newPan) { panTween.start(newPan); }

    // Adds the voice into an interleaved stereo buffer; the owner calls it
    // only while the level is above 0.
    void render(float* stereo, int frames);
    // Renders several voices, in order, into one buffer: the same samples as
    // each voice's render in turn, with four voices computed side by side
    // (see Lanes.h).
    static void renderVoices(DroneVoice* const* voices, int count, float* stereo, int frames);

    float getLevel() const { return level; }
    float getPan() const { return pan; }
    float getShape() const { return shape; }

private:
    static void renderLanes(DroneVoice* const* group, int count, float* stereo, int frames);

    // The magic circle oscillator: s = s - k c, then c = c + k s.
    float s;
    float c;
    float k;
    float level;
    float pan;
    float shape;
    LogTweener<float> levelTween;
    Tweener<float> panTween;
};
