#pragma once

// A feedback echo on interleaved stereo at 44100 Hz: each channel's ring is
// as long as the delay, and the slot about to be overwritten (the signal of
// one ring length ago) is saturated by tanh, scaled by the feedback and
// summed with the new input. The first echo therefore comes N - 1 samples
// after the input and later echoes every N samples (N the ring length).
class StereoDelay {
public:
    StereoDelay();

    // Settings take effect at the next process call. The ring length is held
    // within 1..88199 samples (just under 2 s).
    void setDelayTime(float seconds) { delayTime = seconds; }
    void setFeedback(float amount) { feedback = amount; }
    void setMix(float amount) { mix = amount; }

    void process(float* stereo, int frames);

    static constexpr int ringSize = 88200;

private:
    float ringLeft[ringSize];
    float ringRight[ringSize];
    float writePosition;
    float delayTime;
    float feedback;
    float mix;
    float sampleRate;
};
