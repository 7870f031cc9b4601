#include "sound/StereoDelay.h"

#include <cmath>

StereoDelay::StereoDelay()
    : ringLeft(), ringRight(), writePosition(0.0f), delayTime(0.0f), feedback(0.0f), mix(0.5f),
      sampleRate(44100.0f) {}

void StereoDelay::process(float* stereo, int frames) {
    float length = sampleRate * delayTime;
    if (!(length >= 1.0f))
        length = 1.0f;
    if (length > static_cast<float>(ringSize - 1))
        length = static_cast<float>(ringSize - 1);
    const int whole = static_cast<int>(length);
    const float pi = 3.14159265358979f;
    const float dry = 1.0f - mix;
    const float wet = mix;
    const float drive = feedback;

    for (int j = 0; j < frames; ++j) {
        const int c = static_cast<int>(writePosition);
        writePosition += 1.0f;
        if (writePosition >= length)
            writePosition -= length;
        int r = c + 1;
        if (r >= whole)
            r -= whole;

        float* frame = stereo + 2 * j;
        float* rings[2] = {ringLeft, ringRight};
        for (int channel = 0; channel < 2; ++channel) {
            float* ring = rings[channel];
            const float input = frame[channel];
            float stored = std::tanh(ring[c] * pi * drive * 0.35f) + input;
            // (x + 1) - 1 rounds everything below about 6e-8 to 0, so the
            // decaying loop never reaches denormal numbers.
            stored = (stored + 1.0f) - 1.0f;
            ring[c] = stored;
            float output = dry * input + wet * ring[r];
            frame[channel] = (output + 1.0f) - 1.0f;
        }
    }
}
