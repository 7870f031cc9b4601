#pragma once

// A resonant four-pole low-pass of one channel in double precision: four
// one-pole stages in series, the last fed back to the input, with a cubic
// soft clip on the output. The well-known digital approximation of the
// transistor ladder.
class LadderFilter {
public:
    LadderFilter();

    // Clears the state and recomputes the coefficients.
    void updateCoefficients();
    // cutoff in Hz (at least 50), resonance 0 none to about 1 oscillating.
    // The state is kept, so the filter can be retuned every sample.
    void setCutoffAndResonance(float cutoff, float resonance);

    // One sample. Non-finite input, or a state that stops being finite,
    // clears the filter and gives 0, so no NaN or infinity ever leaves it.
    float process(float input);

    double getCutoff() const { return cutoff; }
    double getResonance() const { return resonance; }

private:
    // The voices' lane renderer runs four filters side by side on their state.
    friend class SimpleSynth;

    void computeCoefficients();
    void clearState();

    double cutoff;
    double resonance;
    double sampleRate;
    double y1, y2, y3, y4;
    double oldX, oldY1, oldY2, oldY3;
    double x;
    double r;
    double p;
    double k;

    // The last arguments of setCutoffAndResonance: the voices set the same
    // values sample after sample while their filter envelope holds, and the
    // coefficients are a function of these alone.
    float lastCutoffArgument;
    float lastResonanceArgument;
};
