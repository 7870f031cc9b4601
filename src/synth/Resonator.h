#pragma once

#include "src/synth/BSpline.h"

// One feedback comb on interleaved stereo, tuned to 440 Hz: the delayed
// signal, read between samples, is fed back at 0.999 and summed with the
// input into the line's output.
class ResonatorLine {
public:
    ResonatorLine();

    // Adds (delayed + input) * gain of each frame into sumLeft / sumRight.
    void process(const float* stereo, int frames, float* sumLeft, float* sumRight);

    static constexpr int ringSize = 88200;

private:
    float ringLeft[ringSize];
    float ringRight[ringSize];
    int writeIndex;
    float readPosition;
    float delay;
    float feedback;
    float gain;
};

// Eight comb lines, summed, scaled, mixed with the dry signal and passed
// through a DC blocker (the one-pole high-pass
// y[n] = x[n] - x[n-1] + 0.99714285 y[n-1], corner near 20 Hz).
//
// The eight lines are tuned alike and fed the same input, so they hold the
// same state sample for sample: one line is computed and its output added
// eight times, in the order the eight would add.
class ResonatorBank {
public:
    ResonatorBank();

    void setGain(float newGain) { gain = newGain; }
    void setMix(float newMix) { mix = newMix; }

    // Any number of frames; more than maxFrames are taken in pieces.
    void process(float* stereo, int frames);

    static constexpr int lineCount = 8;
    static constexpr int maxFrames = 88200;

private:
    void processPiece(float* stereo, int frames);

    ResonatorLine line;
    float sumLeft[maxFrames];
    float sumRight[maxFrames];
    float gain;
    float mix;
    float dcInLeft, dcInRight;
    float dcOutLeft, dcOutRight;
    float dcCoefficient;
};
