#include "sound/StereoDelay.h"

#include "src/synth/FastTanh.h"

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

    // In blocks shorter than the ring, no slot is written twice, so the old
    // contents that the block's frames saturate can all be read, and their
    // tanh taken (a loop that vectorises), before the frames run in order.
    constexpr int block = 64;
    const int blockLength = whole - 1 < block ? (whole - 1 < 1 ? 1 : whole - 1) : block;
    int slots[block];
    float driveLeft[block], driveRight[block];

    for (int first = 0; first < frames; first += blockLength) {
        const int count = frames - first < blockLength ? frames - first : blockLength;
        for (int j = 0; j < count; ++j) {
            const int c = static_cast<int>(writePosition);
            slots[j] = c;
            driveLeft[j] = ringLeft[c] * pi * drive * 0.35f;
            driveRight[j] = ringRight[c] * pi * drive * 0.35f;
            writePosition += 1.0f;
            if (writePosition >= length)
                writePosition -= length;
        }
        for (int j = 0; j < count; ++j) {
            driveLeft[j] = fastTanh(driveLeft[j]);
            driveRight[j] = fastTanh(driveRight[j]);
        }
        for (int j = 0; j < count; ++j) {
            const int c = slots[j];
            int r = c + 1;
            if (r >= whole)
                r -= whole;
            float* frame = stereo + 2 * (first + j);
            // (x + 1) - 1 rounds everything below about 6e-8 to 0, so the
            // decaying loop never reaches denormal numbers.
            const float inLeft = frame[0];
            ringLeft[c] = (driveLeft[j] + inLeft + 1.0f) - 1.0f;
            const float outLeft = dry * inLeft + wet * ringLeft[r];
            frame[0] = (outLeft + 1.0f) - 1.0f;
            const float inRight = frame[1];
            ringRight[c] = (driveRight[j] + inRight + 1.0f) - 1.0f;
            const float outRight = dry * inRight + wet * ringRight[r];
            frame[1] = (outRight + 1.0f) - 1.0f;
        }
    }
}
