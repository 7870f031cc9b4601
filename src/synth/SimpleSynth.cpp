#include "src/synth/SimpleSynth.h"

#include "helper/Random.h"

#include <cmath>

namespace {

const wchar_t* const parameterNames[SimpleSynth::NameCount] = {L"waveAmount",
                                                               L"filterCutoff",
                                                               L"filterRes",
                                                               L"filterAttackCurve",
                                                               L"filterReleaseCurve",
                                                               L"filterAttackTime",
                                                               L"filterReleaseTime",
                                                               L"filterEnvAmount",
                                                               L"attackCurve",
                                                               L"releaseCurve",
                                                               L"attackTime",
                                                               L"releaseTime",
                                                               L"noteLength",
                                                               L"distGain",
                                                               L"octave",
                                                               L"detunedSawAmount",
                                                               L"level",
                                                               L"glissDown",
                                                               L"waver"};

// The parameter index of each element of SynthParameters.
const int elementParameter[SynthParameters::size] = {SimpleSynth::WaveAmount,
                                                     SimpleSynth::DetunedSawAmount,
                                                     SimpleSynth::FilterCutoff,
                                                     SimpleSynth::FilterRes,
                                                     SimpleSynth::FilterAttackCurve,
                                                     SimpleSynth::FilterReleaseCurve,
                                                     SimpleSynth::FilterAttackTime,
                                                     SimpleSynth::FilterReleaseTime,
                                                     SimpleSynth::FilterEnvAmount,
                                                     SimpleSynth::AttackCurve,
                                                     SimpleSynth::ReleaseCurve,
                                                     SimpleSynth::AttackTime,
                                                     SimpleSynth::ReleaseTime,
                                                     SimpleSynth::NoteLength,
                                                     SimpleSynth::DistGain,
                                                     SimpleSynth::Octave,
                                                     SimpleSynth::Level};

struct Wavetables {
    float samples[2 * SimpleSynth::tablesPerWave][SimpleSynth::tableLength];

    // Additive synthesis in single precision: saw table k sums harmonics 1 to
    // (128 >> k) - 1, square table k the odd harmonics up to
    // 2 * (128 >> k) - 1, each at 0.5 / i.
    Wavetables() : samples() {
        const int n = SimpleSynth::tableLength;
        for (int k = 0; k < SimpleSynth::tablesPerWave; ++k) {
            float* saw = samples[k];
            float* square = samples[SimpleSynth::tablesPerWave + k];
            const int harmonics = 128 >> k;
            for (int i = 1; i < harmonics; ++i)
                addHarmonic(saw, i, n);
            for (int i = 1; i <= 2 * harmonics - 1; i += 2)
                addHarmonic(square, i, n);
        }
    }

    static void addHarmonic(float* table, int i, int n) {
        const float h = static_cast<float>(i);
        for (int j = 0; j < n; ++j) {
            const float argument = h * (static_cast<float>(j) / 1024.0f) * 6.283185f;
            table[j] += 0.5f * std::sin(argument) / h;
        }
    }
};

// Built on first use (the first voice's construction, before any audio runs)
// and only read afterwards.
const Wavetables& wavetables() {
    static const Wavetables tables;
    return tables;
}

// The slow curve: rises slowly first; 0 at 0, 1 at 1.
inline float slowCurve(float x) {
    return x / (x + (x - 1.0f) * -9.0f);
}
// The fast curve of the log tweener: rises fast first.
inline float fastCurve(float x) {
    return x / (x + (x - 1.0f) * -0.3333333730697632f);
}

// One interpolated read; the next index wraps to 0 after the last.
inline float readTable(const float* table, float position, int size) {
    const int n = static_cast<int>(position);
    const float u = position - static_cast<float>(n);
    const int next = n < size - 1 ? n + 1 : 0;
    return (1.0f - u) * table[n] + u * table[next];
}

// Brings a phase back into 0..size after its increment. Normally one
// subtraction does; an increment of a whole table or more (or a negative
// or non-finite one) must not leave the phase outside the table.
inline float wrapPhase(float phase, float size) {
    if (phase >= size)
        phase -= size;
    if (!(phase >= 0.0f && phase < size)) {
        phase = std::fmod(phase, size);
        if (phase < 0.0f)
            phase += size;
        if (!(phase >= 0.0f && phase < size))
            phase = 0.0f;
    }
    return phase;
}

} // namespace

void SimpleSynth::buildWavetables() {
    wavetables();
}

int SimpleSynth::tableIndexFor(float f) {
    if (f <= 440.0f)
        return 0;
    if (f <= 660.0f)
        return 1;
    if (f <= 880.0f)
        return 2;
    if (f <= 1100.0f)
        return 3;
    if (f <= 1320.0f)
        return 4;
    if (f <= 1540.0f)
        return 5;
    return 6;
}

const float* SimpleSynth::wavetable(int index) {
    return wavetables().samples[index];
}

const float* SimpleSynth::sawTableFor(float f) {
    return wavetable(tableIndexFor(f));
}

const float* SimpleSynth::squareTableFor(float f) {
    return wavetable(tablesPerWave + tableIndexFor(f));
}

SimpleSynth::SimpleSynth()
    : active(false), waveAmount(0.0f), detunedSawAmount(0.0f), filterCutoff(0.5f), filterRes(0.0f),
      filterAttackCurve(false), filterReleaseCurve(false), filterAttackTime(0.25f),
      filterReleaseTime(0.5f), filterEnvAmount(0.01f), attackCurve(false), releaseCurve(false),
      attackTime(0.25f), releaseTime(0.5f), noteLength(0.5f), distGain(1.0f), octave(1.0f),
      level(1.0f), pitchFactor(1.0f), waverOn(false), currentParameters(),
      parameterTween(&currentParameters, 0.0001f), velocity(1.0f), tableSize(tableLength),
      sawTable(nullptr), squareTable(nullptr), phase(0.0f), detunedPhase(0.0f), frequency(440.0f),
      detunedFrequency(439.0f), glideTween(&pitchFactor, 0.00002f), waverFactor(1.0f),
      waverTween(&waverFactor, 0.0f), filter(), envelopeTime(0.0f), timeStep(1.0f / 44100.0f),
      delayPending(false), delayCount(0) {
    buildWavetables();
    sawTable = sawTableFor(frequency);
    squareTable = squareTableFor(frequency);
    parameterTween.progress = 1.0f;
    glideTween.progress = 1.0f;
    waverTween.speed = 0.000005f + 0.0001f * Random::getInstance()->getFloat(1.0f);
    waverTween.progress = 1.0f;
    captureParameters();
}

void SimpleSynth::noteOn(float f, int delay, float noteVelocity) {
    frequency = octave * f;
    detunedFrequency = frequency * 0.999f;
    // A note starts at once at the pitch of the last glide target.
    pitchFactor = glideTween.to;
    glideTween.progress = 1.0f;
    sawTable = sawTableFor(frequency);
    squareTable = squareTableFor(frequency);
    velocity = noteVelocity;
    delayPending = true;
    envelopeTime = 0.0f;
    delayCount = delay;
    active = true;
}

SimpleSynth::Segments SimpleSynth::segmentsFor(float attack, float release, float duration) {
    Segments s;
    s.attackEnd = attack * 0.999f * duration;
    s.releaseLength = (duration - s.attackEnd) * release;
    s.releaseStart = s.attackEnd + (duration - (s.attackEnd + s.releaseLength));
    return s;
}

void SimpleSynth::render(float* stereo, int frames) {
    if (!active)
        return;
    const float duration = 2.0f * noteLength;
    const Segments amp = segmentsFor(attackTime, releaseTime, duration);
    const Segments flt = segmentsFor(filterAttackTime, filterReleaseTime, duration);
    const float size = static_cast<float>(tableSize);

    for (int j = 0; j < frames; ++j) {
        // A delay of n leaves the first n - 1 frames silent.
        if (delayPending && delayCount >= 0) {
            --delayCount;
            if (delayCount > 0)
                continue;
            delayPending = false;
        }
        envelopeTime += timeStep;
        if (envelopeTime > duration) {
            active = false;
            return;
        }
        if (!parameterTween.isDone()) {
            parameterTween.update(1.0f);
            for (int e = 0; e < SynthParameters::size; ++e)
                applyParameter(e, currentParameters[e]);
        }

        const float t = envelopeTime;
        float amplitude;
        if (t < amp.attackEnd) {
            const float x = t / amp.attackEnd;
            amplitude = attackCurve ? slowCurve(x) : fastCurve(x);
        } else if (t < amp.releaseStart) {
            amplitude = 1.0f;
        } else if (amp.releaseLength > 0.0f) {
            const float x = (t - amp.releaseStart) / amp.releaseLength;
            amplitude = 1.0f - (releaseCurve ? fastCurve(x) : slowCurve(x));
        } else {
            amplitude = 0.0f;
        }

        float envelope;
        if (t < flt.attackEnd) {
            const float x = t / flt.attackEnd;
            envelope = filterEnvAmount * (filterAttackCurve ? slowCurve(x) : fastCurve(x));
        } else if (t < flt.releaseStart) {
            envelope = filterEnvAmount;
        } else if (flt.releaseLength > 0.0f) {
            const float x = (t - flt.releaseStart) / flt.releaseLength;
            envelope =
                filterEnvAmount * (1.0f - (filterReleaseCurve ? fastCurve(x) : slowCurve(x)));
        } else {
            envelope = 0.0f;
        }

        const float saw = readTable(sawTable, phase, tableSize);
        const float square = readTable(squareTable, phase, tableSize);
        float oscillator = (1.0f - waveAmount) * saw + waveAmount * square;
        if (detunedSawAmount > 0.0f)
            oscillator += readTable(sawTable, detunedPhase, tableSize) * detunedSawAmount;

        if (!glideTween.isDone())
            glideTween.update(1.0f);
        if (!waverTween.isDone()) {
            waverTween.update(1.0f);
            if (waverTween.isDone() && waverOn)
                waverTween.start(1.0f + 0.1f * Random::getInstance()->getFloat(1.0f) - 0.05f);
        }

        phase = wrapPhase(phase + frequency * pitchFactor * waverFactor * size / 44100.0f, size);
        detunedPhase =
            wrapPhase(detunedPhase + detunedFrequency * pitchFactor * size / 44100.0f, size);

        const float base = 10975.0f * filterCutoff;
        const float cutoff = envelope >= 0.0f ? base + envelope * (11025.0f - base) + 50.0f
                                              : base + envelope * base + 50.0f;
        filter.setCutoffAndResonance(cutoff, filterRes);
        const float filtered = filter.process(oscillator);

        const float v = std::tanh(distGain * filtered) * amplitude * (level * 0.25f * velocity);
        stereo[2 * j] += v;
        stereo[2 * j + 1] += v;
    }
}

float SimpleSynth::mappedValue(int index, float v) {
    switch (index) {
    case FilterCutoff:
        return 0.5f * v / (v + (v - 1.0f) * -9.0f) + 0.5f * v;
    case FilterAttackCurve:
    case FilterReleaseCurve:
    case AttackCurve:
    case ReleaseCurve:
        return v > 0.5f ? 1.0f : 0.0f;
    case NoteLength:
        return 0.95f * v + 0.05f;
    case DistGain:
        return 3.0f * v + 1.0f;
    case Octave:
        // v is an index 0..4 into four octaves up to two down.
        if (v < 0.9f)
            return 4.0f;
        if (v < 1.9f)
            return 2.0f;
        if (v < 2.9f)
            return 1.0f;
        if (v < 3.9f)
            return 0.5f;
        return 0.25f;
    default:
        return v;
    }
}

void SimpleSynth::storeParameter(int index, float v, bool raw) {
    const float stored = raw ? v : mappedValue(index, v);
    switch (index) {
    case WaveAmount:
        waveAmount = stored;
        break;
    case FilterCutoff:
        filterCutoff = stored;
        break;
    case FilterRes:
        filterRes = stored;
        break;
    case FilterAttackCurve:
        filterAttackCurve = v > 0.5f;
        break;
    case FilterReleaseCurve:
        filterReleaseCurve = v > 0.5f;
        break;
    case FilterAttackTime:
        filterAttackTime = stored;
        break;
    case FilterReleaseTime:
        filterReleaseTime = stored;
        break;
    case FilterEnvAmount:
        filterEnvAmount = stored;
        break;
    case AttackCurve:
        attackCurve = v > 0.5f;
        break;
    case ReleaseCurve:
        releaseCurve = v > 0.5f;
        break;
    case AttackTime:
        attackTime = stored;
        break;
    case ReleaseTime:
        releaseTime = stored;
        break;
    case NoteLength:
        noteLength = stored;
        break;
    case DistGain:
        distGain = stored;
        break;
    case Octave:
        octave = stored;
        break;
    case DetunedSawAmount:
        detunedSawAmount = stored;
        break;
    case Level:
        level = stored;
        break;
    case GlissDown:
        // Only a sounding note is heard to glide; the next note starts at the
        // glide's end value.
        glideTween.start(v > 0.5f ? 0.5f : 1.0f);
        break;
    case Waver:
        waverOn = v >= 0.5f;
        if (waverOn) {
            waverTween.start(1.0f + 0.066f * Random::getInstance()->getFloat(1.0f) - 0.033f);
        } else {
            waverTween.start(1.0f);
            if (!active) {
                waverFactor = 1.0f;
                waverTween.from = 1.0f;
                waverTween.progress = 1.0f;
            }
        }
        break;
    default:
        break;
    }
}

void SimpleSynth::setParameter(const std::wstring& name, float value, bool raw) {
    for (int index = 0; index < NameCount; ++index) {
        if (name == parameterNames[index]) {
            storeParameter(index, value, raw);
            return;
        }
    }
}

float SimpleSynth::getParameter(int index) {
    switch (index) {
    case WaveAmount:
        return waveAmount;
    case FilterCutoff:
        return filterCutoff;
    case FilterRes:
        return filterRes;
    case FilterAttackCurve:
        return filterAttackCurve ? 1.0f : 0.0f;
    case FilterReleaseCurve:
        return filterReleaseCurve ? 1.0f : 0.0f;
    case FilterAttackTime:
        return filterAttackTime;
    case FilterReleaseTime:
        return filterReleaseTime;
    case FilterEnvAmount:
        return filterEnvAmount;
    case AttackCurve:
        return attackCurve ? 1.0f : 0.0f;
    case ReleaseCurve:
        return releaseCurve ? 1.0f : 0.0f;
    case AttackTime:
        return attackTime;
    case ReleaseTime:
        return releaseTime;
    case NoteLength:
        return noteLength;
    case DistGain:
        return distGain;
    case Octave:
        return octave;
    case DetunedSawAmount:
        return detunedSawAmount;
    case Level:
        return level;
    case GlissDown:
        return pitchFactor;
    default:
        return 0.0f;
    }
}

std::wstring SimpleSynth::getParameterName(int index) {
    if (index < 0 || index >= NameCount)
        return std::wstring();
    return parameterNames[index];
}

void SimpleSynth::applyParameter(int element, float value) {
    // The tween runs between stored values, so each step is stored as it is.
    storeParameter(elementParameter[element], value, true);
}

void SimpleSynth::captureParameters() {
    for (int e = 0; e < SynthParameters::size; ++e)
        currentParameters[e] = getParameter(elementParameter[e]);
}

SynthParameters SimpleSynth::parametersFromMap(const std::map<std::wstring, float>& values) const {
    // Names missing from the map keep their present values.
    SynthParameters target = currentParameters;
    for (int e = 0; e < SynthParameters::size; ++e) {
        const int index = elementParameter[e];
        auto found = values.find(parameterNames[index]);
        if (found != values.end())
            target[e] = mappedValue(index, found->second);
    }
    return target;
}

void SimpleSynth::setParameters(const std::map<std::wstring, float>& values, float rate) {
    if (rate <= 0.0f || !active) {
        for (const auto& entry : values)
            setParameter(entry.first, entry.second, false);
        return;
    }
    // The start values are the stored ones and the end values are mapped
    // once here, so the tween never maps a value twice.
    captureParameters();
    parameterTween.speed = rate / 44100.0f;
    parameterTween.start(parametersFromMap(values));
}
