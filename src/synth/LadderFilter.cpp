/*
 * Keeps one ladder filter: computeCoefficients turns cutoff and resonance into p, k and r,
 * setCutoffAndResonance runs it only when its arguments differ from the last call's, and process
 * advances the four stages from the previous sample's stage inputs, clearing everything when a
 * value stops being finite.
 */
#include "src/synth/LadderFilter.h"

#include <cmath>

LadderFilter::LadderFilter()
    : cutoff(440.0), resonance(0.9), sampleRate(44100.0), y1(0.0), y2(0.0), y3(0.0), y4(0.0),
      oldX(0.0), oldY1(0.0), oldY2(0.0), oldY3(0.0), x(0.0), r(0.0), p(0.0), k(0.0),
      lastCutoffArgument(NAN), lastResonanceArgument(NAN) {
    updateCoefficients();
}

void LadderFilter::clearState() {
    y1 = y2 = y3 = y4 = 0.0;
    oldX = oldY1 = oldY2 = oldY3 = 0.0;
}

void LadderFilter::computeCoefficients() {
    // Example: 440 Hz at 44100 Hz gives f ≈ 0.01995, p ≈ 0.0356, k ≈ -0.929 and t ≈ 1.337, so r ≈
    // 3.78 times the resonance, about 3.40 at 0.9.
    const double f = 2.0 * cutoff / sampleRate;
    p = f * (1.8 - 0.8 * f);
    k = 2.0 * p - 1.0;
    const double t = (1.0 - p) * 1.386249;
    r = resonance * (t * t + 12.0 + 6.0 * t) / (t * t + 12.0 - 6.0 * t);
}

void LadderFilter::updateCoefficients() {
    clearState();
    computeCoefficients();
    // NaN equals nothing, so the next setCutoffAndResonance recomputes even with unchanged
    // arguments, and a NaN argument recomputes on every call.
    lastCutoffArgument = NAN;
    lastResonanceArgument = NAN;
}

void LadderFilter::setCutoffAndResonance(float newCutoff, float newResonance) {
    if (newCutoff == lastCutoffArgument && newResonance == lastResonanceArgument)
        return;
    lastCutoffArgument = newCutoff;
    lastResonanceArgument = newResonance;
    cutoff = newCutoff < 50.0f ? 50.0 : static_cast<double>(newCutoff);
    resonance = newResonance;
    computeCoefficients();
}

float LadderFilter::process(float input) {
    x = input - r * y4;
    if (!std::isfinite(x)) {
        // An infinite or NaN input would otherwise reach the state and, from
        // there, every feedback loop after the voice.
        clearState();
        x = 0.0;
        return 0.0f;
    }
    y1 = x * p + oldX * p - k * y1;
    y2 = y1 * p + oldY1 * p - k * y2;
    y3 = y2 * p + oldY2 * p - k * y3;
    y4 = y3 * p + oldY3 * p - k * y4;
    if (std::isnan(y4))
        clearState();
    // After a NaN last stage has just been cleared, the clip gives 0 here.
    y4 = y4 - y4 * y4 * y4 / 6.0;
    oldX = x;
    const float result = static_cast<float>(y4);
    if (!std::isfinite(result)) {
        // Overflow in the stages or the clip, or a clipped value beyond the
        // single-precision range.
        clearState();
        oldX = x;
        return 0.0f;
    }
    oldY1 = y1;
    oldY2 = y2;
    oldY3 = y3;
    return result;
}
