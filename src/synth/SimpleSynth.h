#pragma once

#include "application/Tweener.h"
#include "src/synth/BramoArray.h"
#include "src/synth/LadderFilter.h"
#include "src/synth/MonophonicSynth.h"

// The tweened parameter set of a voice, in this order: waveAmount,
// detunedSawAmount, filterCutoff, filterRes, filterAttackCurve,
// filterReleaseCurve, filterAttackTime, filterReleaseTime, filterEnvAmount,
// attackCurve, releaseCurve, attackTime, releaseTime, noteLength, distGain,
// octave, level (flags as 0 or 1).
using SynthParameters = BramoArray<float, 17>;

// A one-note voice: band-limited saw and square wavetables cross-faded, an
// optional second saw 0.999 times lower, a four-pole ladder low-pass swept
// by its own envelope, a tanh drive and an amplitude envelope. A note lasts
// 2 * noteLength seconds and ends by itself. Pitch can glide an octave down
// and wander ("waver"). Left and right get the same sample; 44100 Hz.
class SimpleSynth : public MonophonicSynth {
public:
    SimpleSynth();

    void render(float* stereo, int frames) override;
    void noteOn(float frequency, int delay, float velocity) override;
    void setParameter(const std::wstring& name, float value, bool raw) override;
    void setParameters(const std::map<std::wstring, float>& values, float rate) override;
    int getNumParameters() override { return parameterCount; }
    float getParameter(int index) override;
    std::wstring getParameterName(int index) override;

    // Renders several voices, in order, into one buffer: the same samples
    // as each voice's render in turn, but with up to four voices computed
    // side by side (see Lanes.h). Voices whose glide, waver or parameter
    // tween is running are rendered on their own, in their place.
    static void renderVoices(SimpleSynth* const* voices, int count, float* stereo, int frames);

    bool isActive() const { return active; }
    // The latest note's frequency, octave applied.
    float getFrequency() const { return frequency; }

    // The parameter names, in index order; "waver" (18) lies beyond the
    // parameter count.
    enum Parameter {
        WaveAmount,
        FilterCutoff,
        FilterRes,
        FilterAttackCurve,
        FilterReleaseCurve,
        FilterAttackTime,
        FilterReleaseTime,
        FilterEnvAmount,
        AttackCurve,
        ReleaseCurve,
        AttackTime,
        ReleaseTime,
        NoteLength,
        DistGain,
        Octave,
        DetunedSawAmount,
        Level,
        GlissDown,
        Waver,
        NameCount
    };
    static constexpr int parameterCount = 18;
    static constexpr int tableLength = 1024;
    static constexpr int tablesPerWave = 7;

    // The band-limited tables for a note frequency with the octave applied:
    // fewer harmonics for higher notes. tableIndexFor gives 0..6.
    static int tableIndexFor(float frequency);
    static const float* sawTableFor(float frequency);
    static const float* squareTableFor(float frequency);
    // The shared block: saw tables 0..6, then square tables 0..6.
    static const float* wavetable(int index);

    // The value that the non-raw rule stores for parameter index 0..16
    // (flags as 0 or 1).
    static float mappedValue(int index, float value);

private:
    struct Segments {
        float attackEnd;
        float releaseLength;
        float releaseStart;
    };
    static Segments segmentsFor(float attack, float release, float duration);

    static void buildWavetables();
    // True when nothing but the envelopes changes during a render: no tween
    // runs and the phases advance by less than a table per frame.
    bool fitsLanes() const;
    static void renderLanes(SimpleSynth* const* group, int count, float* stereo, int frames);
    void storeParameter(int index, float value, bool raw);
    void applyParameter(int element, float value);
    void captureParameters();
    SynthParameters parametersFromMap(const std::map<std::wstring, float>& values) const;

    bool active;
    float waveAmount;
    float detunedSawAmount;
    float filterCutoff;
    float filterRes;
    bool filterAttackCurve;
    bool filterReleaseCurve;
    float filterAttackTime;
    float filterReleaseTime;
    float filterEnvAmount;
    bool attackCurve;
    bool releaseCurve;
    float attackTime;
    float releaseTime;
    float noteLength;
    float distGain;
    float octave;
    float level;
    float pitchFactor;
    bool waverOn;
    SynthParameters currentParameters;
    SmoothstepTweener<SynthParameters> parameterTween;
    float velocity;
    int tableSize;
    const float* sawTable;
    const float* squareTable;
    float phase;
    float detunedPhase;
    float frequency;
    float detunedFrequency;
    Tweener<float> glideTween;
    float waverFactor;
    Tweener<float> waverTween;
    LadderFilter filter;
    float envelopeTime;
    float timeStep;
    bool delayPending;
    int delayCount;
};
