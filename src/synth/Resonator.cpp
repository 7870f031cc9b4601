/*
 * Runs one comb line over each piece of at most maxFrames frames and repeats its output eight
 * times into the sums. It then mixes wet and dry and removes DC per channel, and the line and
 * blocker state carry across calls.
 */
#include "src/synth/Resonator.h"

ResonatorLine::ResonatorLine()
    : ringLeft(), ringRight(), writeIndex(101), readPosition(0.0f), delay(44100.0f / 440.0f),
      feedback(0.999f), gain(1.0f) {}

void ResonatorLine::process(const float* stereo, int frames, float* sumLeft, float* sumRight) {
    for (int j = 0; j < frames; ++j) {
        // One set of taps serves both channels, since they share the read position.
        const SplineTaps taps = splineTaps(readPosition, ringSize);

        const float inLeft = stereo[2 * j];
        // The slot holds the bare input while the delayed value is read, then input plus feedback.
        ringLeft[writeIndex] = inLeft;
        const float yLeft = splineRead(ringLeft, taps);
        // (v + 1e-18) - 1e-18 sets values below about 5e-26 to 0, so the
        // 0.999 loop never decays into denormal numbers.
        ringLeft[writeIndex] = (yLeft * feedback + inLeft + 1e-18f) - 1e-18f;
        sumLeft[j] += (yLeft + inLeft) * gain;

        const float inRight = stereo[2 * j + 1];
        ringRight[writeIndex] = inRight;
        const float yRight = splineRead(ringRight, taps);
        ringRight[writeIndex] = (yRight * feedback + inRight + 1e-18f) - 1e-18f;
        sumRight[j] += (yRight + inRight) * gain;

        writeIndex = writeIndex + 1 == ringSize ? 0 : writeIndex + 1;
        // The read point trails the write point by delay, 44100 / 440 ≈ 100.23 samples, and one
        // wrap brings it back into the ring because delay is below ringSize.
        readPosition = static_cast<float>(writeIndex) - delay;
        if (readPosition < 0.0f)
            readPosition += static_cast<float>(ringSize);
    }
}

ResonatorBank::ResonatorBank()
    : line(), sumLeft(), sumRight(), gain(0.15f), mix(1.0f), dcInLeft(0.0f), dcInRight(0.0f),
      dcOutLeft(0.0f), dcOutRight(0.0f), dcCoefficient(349.0f / 350.0f) {}

void ResonatorBank::process(float* stereo, int frames) {
    while (frames > 0) {
        // Pieces keep every write inside sumLeft and sumRight, which hold maxFrames each.
        const int piece = frames < maxFrames ? frames : maxFrames;
        processPiece(stereo, piece);
        stereo += 2 * piece;
        frames -= piece;
    }
}

void ResonatorBank::processPiece(float* stereo, int frames) {
    for (int j = 0; j < frames; ++j) {
        sumLeft[j] = 0.0f;
        sumRight[j] = 0.0f;
    }
    // The first line's sum is its own output; the other seven are the same
    // values again, added in line order.
    line.process(stereo, frames, sumLeft, sumRight);
    for (int j = 0; j < frames; ++j) {
        const float left = sumLeft[j];
        const float right = sumRight[j];
        float totalLeft = left;
        float totalRight = right;
        // Seven further additions, not a multiply by 8: 3x, 5x and 7x round at each step, just as
        // eight summed lines would.
        for (int copy = 1; copy < lineCount; ++copy) {
            totalLeft += left;
            totalRight += right;
        }
        sumLeft[j] = totalLeft;
        sumRight[j] = totalRight;
    }

    // With mix 1 and gain 0.15, the dry part is 0 and the line output is scaled by eight times
    // 0.15, that is 1.2.
    const float wet = mix * gain;
    const float dry = 1.0f - mix;
    for (int j = 0; j < frames; ++j) {
        float* frame = stereo + 2 * j;
        const float vLeft = wet * sumLeft[j] + dry * frame[0];
        // The high-pass keeps its last input and output per channel from piece to piece.
        const float outLeft = vLeft - dcInLeft + dcCoefficient * dcOutLeft;
        dcInLeft = vLeft;
        dcOutLeft = outLeft;
        frame[0] = outLeft;

        const float vRight = wet * sumRight[j] + dry * frame[1];
        const float outRight = vRight - dcInRight + dcCoefficient * dcOutRight;
        dcInRight = vRight;
        dcOutRight = outRight;
        frame[1] = outRight;
    }
}
