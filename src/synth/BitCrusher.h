#pragma once

#include "application/Tweener.h"

// Sample-and-hold and quantisation with a dry/crushed mix, on interleaved
// stereo.
class BitCrusher {
public:
    BitCrusher();

    // The quantisation step becomes 0.5^bits.
    void setBits(float bits);
    // The held value is renewed every 1 / rate frames.
    void setHoldRate(float rate) { holdRate = rate; }
    // Glides the mix (0 dry, 1 fully crushed) over 100000 frames when slow,
    // else over 2 frames.
    void setMix(float newMix, bool slow);
    float getMix() const { return mix; }

    void process(float* stereo, int frames);

private:
    void hold(const float* frame);

    float holdRate;
    float heldLeft;
    float heldRight;
    float holdPhase;
    float step;
    float mix;
    Tweener<float> mixTween;
};
