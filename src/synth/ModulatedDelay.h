#pragma once

#include "application/Tweener.h"

// A short delay whose length swings around a centre with a slow LFO, read
// between samples with the cubic B-spline and added to the dry signal
// (which always passes unchanged). Chorus and Flanger are two settings of it.
// Interleaved stereo at 44100 Hz.
class ModulatedDelay {
public:
    // Starts the wet level gliding from where it is (100000 frames for a
    // full change).
    void setWet(float newWet) { wetTween.start(newWet); }
    float getWet() const { return wet; }

    void process(float* stereo, int frames);

    static constexpr int ringSize = 44100;

protected:
    ModulatedDelay(float centre, float lfoHz, float modulationDepth, float wetScale);

private:
    float ringLeft[ringSize];
    float ringRight[ringSize];
    int writeIndex;
    float centreDelay;
    // The LFO is a rotation of two states (the magic circle), so no sine is
    // evaluated while processing.
    float lfoS;
    float lfoC;
    float lfoK;
    float depth;
    float wet;
    Tweener<float> wetTween;
    float wetScale;
};

// About 1024 +- 51 samples at 3 Hz.
class Chorus : public ModulatedDelay {
public:
    Chorus();
};

// About 1 to 1279 samples over a 16-second period, added at 0.85 of the wet
// level.
class Flanger : public ModulatedDelay {
public:
    Flanger();
};
