#include "src/synth/DroneVoice.h"

#include <cmath>

namespace {
const float pi = 3.14159265358979f;
}

DroneVoice::DroneVoice()
    : s(0.0f), c(1.0f), k(2.0f * std::sin(pi * 440.0f / 44100.0f)), level(0.0f), pan(0.5f),
      shape(0.0f), levelTween(&level, 0.00001f), panTween(&pan, 0.00001f) {}

void DroneVoice::setFrequency(float hz) {
    k = 2.0f * std::sin(pi * hz / 44100.0f);
}

void DroneVoice::setLevel(float newLevel) {
    levelTween.start(newLevel);
    if (level <= 0.0f)
        levelTween.update(1.0f);
}

void DroneVoice::render(float* stereo, int frames) {
    for (int j = 0; j < frames; ++j) {
        s = s - k * c;
        c = c + k * s;
        if (!levelTween.isDone())
            levelTween.update(1.0f);
        if (!panTween.isDone())
            panTween.update(1.0f);
        const float x = s;
        float y = x + ((0.5f * (1.0f - shape) + 0.5f) * std::tanh(pi * x) - x) * shape;
        y = y * level;
        stereo[2 * j] += (1.0f - pan) * y;
        stereo[2 * j + 1] += pan * y;
    }
}
