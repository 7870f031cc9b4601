/*
 * Writes each input frame into two rings and, while the wet level is above zero, adds a B-spline
 * read from a point that swings around centreDelay behind the write head. The wet tween moves the
 * level one step per frame, and the LFO turns only while the level is above zero.
 */
#include "src/synth/ModulatedDelay.h"

#include "src/synth/BSpline.h"

#include <cmath>

// lfoK sets the rotation per sample: 2 sin(pi * 3 / 44100) ≈ 0.000427 for the chorus.
ModulatedDelay::ModulatedDelay(float centre, float lfoHz, float modulationDepth, float scale)
    : ringLeft(), ringRight(), writeIndex(0), centreDelay(centre), lfoS(0.0f), lfoC(1.0f),
      lfoK(2.0f * std::sin(3.14159265358979f * lfoHz / 44100.0f)), depth(modulationDepth),
      wet(0.0f), wetTween(&wet, 0.00001f), wetScale(scale) {
    // A finished tween at wet 0 makes process take the silent branch until setWet is called.
    wetTween.progress = 1.0f;
}

Chorus::Chorus() : ModulatedDelay(1024.0f, 3.0f, 0.05f, 1.0f) {}

Flanger::Flanger() : ModulatedDelay(640.0f, 0.0625f, 1.0f, 0.85f) {}

void ModulatedDelay::process(float* stereo, int frames) {
    if (wet <= 0.0f && wetTween.isDone()) {
        // Silent and staying so: only the rings go on recording, so a later
        // rise finds the recent past in them; the LFO stands still.
        for (int j = 0; j < frames; ++j) {
            ringLeft[writeIndex] = stereo[2 * j];
            ringRight[writeIndex] = stereo[2 * j + 1];
            writeIndex = writeIndex + 1 == ringSize ? 0 : writeIndex + 1;
        }
        return;
    }
    const float size = static_cast<float>(ringSize);
    for (int j = 0; j < frames; ++j) {
        float* frame = stereo + 2 * j;
        ringLeft[writeIndex] = frame[0];
        ringRight[writeIndex] = frame[1];
        // Read before the tween steps, so a new level is heard from the next frame.
        const float amount = wet;
        writeIndex = writeIndex + 1 == ringSize ? 0 : writeIndex + 1;
        if (amount > 0.0f) {
            lfoS = lfoS - lfoK * lfoC;
            lfoC = lfoC + lfoK * lfoS;
            // Measured from the slot after the one just written: with no swing, the chorus reads
            // 1024 slots back from there.
            float g = lfoS * depth * (centreDelay - 1.0f) +
                      (static_cast<float>(writeIndex) - centreDelay);
            if (g < 0.0f)
                g += size;
            else if (g >= size)
                g -= size;
            const SplineTaps taps = splineTaps(g, ringSize);
            const float left = splineRead(ringLeft, taps);
            const float right = splineRead(ringRight, taps);
            frame[0] += left * amount * wetScale;
            frame[1] += right * amount * wetScale;
        }
        if (!wetTween.isDone())
            wetTween.update(1.0f);
    }
}
