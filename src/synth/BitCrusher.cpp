#include "src/synth/BitCrusher.h"

#include <cmath>

BitCrusher::BitCrusher()
    : holdRate(1.0f), heldLeft(0.0f), heldRight(0.0f), holdPhase(0.0f), step(1.0f / 65536.0f),
      mix(1.0f), mixTween(&mix, 0.00001f) {
    mixTween.progress = 1.0f;
}

void BitCrusher::setBits(float bits) {
    step = std::pow(0.5f, bits);
}

void BitCrusher::setMix(float newMix, bool slow) {
    mixTween.speed = slow ? 0.00001f : 0.5f;
    mixTween.start(newMix);
}

inline void BitCrusher::hold(const float* frame) {
    holdPhase += holdRate;
    if (holdPhase >= 1.0f) {
        holdPhase -= 1.0f;
        heldLeft = std::floor(frame[0] / step + 0.5f) * step;
        heldRight = std::floor(frame[1] / step + 0.5f) * step;
    }
}

void BitCrusher::process(float* stereo, int frames) {
    if (mix == 0.0f && mixTween.isDone()) {
        // Fully dry: the output is the input; only the hold runs on, so a
        // later mix change finds the held values where they would be.
        for (int j = 0; j < frames; ++j)
            hold(stereo + 2 * j);
        return;
    }
    for (int j = 0; j < frames; ++j) {
        float* frame = stereo + 2 * j;
        hold(frame);
        frame[0] = (1.0f - mix) * frame[0] + mix * heldLeft;
        frame[1] = (1.0f - mix) * frame[1] + mix * heldRight;
        if (!mixTween.isDone())
            mixTween.update(1.0f);
    }
}
