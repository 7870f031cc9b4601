/*
 * Renders one synthesiser voice. Linear reads of a saw and a square wavetable, chosen by the
 * note's frequency from tables built once, are mixed and optionally joined by a detuned saw. They
 * go through a LadderFilter whose cutoff follows a filter envelope, then a tanh drive and an
 * amplitude envelope, added equally to both channels for 2 * noteLength seconds. Parameters arrive
 * by name, at once or through a tween over the SynthParameters elements that render applies frame
 * by frame. renderVoices passes runs of up to four voices with no tween running to renderLanes,
 * which repeats render's arithmetic lane by lane and writes each voice's state back; other voices
 * render alone, in order.
 */
#include "src/synth/SimpleSynth.h"

#include "helper/Random.h"

#include "src/synth/FastTanh.h"
#include "src/synth/Lanes.h"

#include <cmath>

namespace {

// Indexed by the parameter enumeration: setParameter finds an index by name here, and
// getParameterName and parametersFromMap read names by index, so the order must follow the
// enumeration.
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

// Saw tables fill the first tablesPerWave rows and square tables the next ones; row k of each has
// the same harmonic limit and is picked through tableIndexFor.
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
            // Example: k = 2 gives 32, so the saw sums harmonics 1 to 31 and the square the odd
            // harmonics 1 to 63; each step of k halves both limits.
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
            // Harmonic i completes i periods over 1024 entries at peak 0.5 / i: 0.5 for the
            // fundamental, about 0.167 for the third.
            const float argument = h * (static_cast<float>(j) / 1024.0f) * 6.283185f;
            table[j] += 0.5f * std::sin(argument) / h;
        }
    }
};

// Built on first use (the first voice's construction, before any audio runs)
// and only read afterwards.
const Wavetables& wavetables() {
    // A function-local static is constructed once, on the first call, and the language
    // synchronises that construction.
    static const Wavetables tables;
    return tables;
}

// The slow curve: rises slowly first; 0 at 0, 1 at 1.
inline float slowCurve(float x) {
    // Equals x / (9 - 8x): 0.5 gives 0.1.
    return x / (x + (x - 1.0f) * -9.0f);
}
// The fast curve of the log tweener: rises fast first.
inline float fastCurve(float x) {
    // Equals 3x / (2x + 1): 0.5 gives 0.75. The lane envelopeCurve uses the same constant, so both
    // paths give the same bits.
    return x / (x + (x - 1.0f) * -0.3333333730697632f);
}

// One interpolated read; the next index wraps to 0 after the last.
inline float readTable(const float* table, float position, int size) {
    // Truncation needs position in 0..size. For example, 1023.5 of 1024 blends entries 1023 and 0
    // half and half.
    const int n = static_cast<int>(position);
    const float u = position - static_cast<float>(n);
    const int next = n < size - 1 ? n + 1 : 0;
    return (1.0f - u) * table[n] + u * table[next];
}

// Brings a phase back into 0..size after its increment. Normally one
// subtraction does; an increment of a whole table or more (or a negative
// or non-finite one) must not leave the phase outside the table.
inline float wrapPhase(float phase, float size) {
    // Example with size 1024: 1030 becomes 6 here; 2100 leaves 1076, which fmod takes to 52; -5
    // becomes 1019.
    if (phase >= size)
        phase -= size;
    if (!(phase >= 0.0f && phase < size)) {
        phase = std::fmod(phase, size);
        if (phase < 0.0f)
            phase += size;
        // NaN survives fmod, and a tiny negative phase plus size can round to size itself; both
        // end at 0.
        if (!(phase >= 0.0f && phase < size))
            phase = 0.0f;
    }
    return phase;
}

} // namespace

void SimpleSynth::buildWavetables() {
    // Called for its side effect of building the static tables.
    wavetables();
}

int SimpleSynth::tableIndexFor(float f) {
    // Steps of 220 Hz: 500 Hz picks table 1 and 2000 Hz table 6. A NaN fails every test and also
    // gets 6.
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
    // Builds the tables before any render, so audio never waits for their construction. The
    // default 440 Hz then picks table 0.
    buildWavetables();
    sawTable = sawTableFor(frequency);
    squareTable = squareTableFor(frequency);
    // Progress 1 marks the tweens as finished, so render applies nothing until a tween starts, and
    // fitsLanes accepts the voice.
    parameterTween.progress = 1.0f;
    glideTween.progress = 1.0f;
    // Each voice draws its own waver speed from Random, so wavering voices drift apart.
    waverTween.speed = 0.000005f + 0.0001f * Random::getInstance()->getFloat(1.0f);
    waverTween.progress = 1.0f;
    // Seeds currentParameters with the defaults, the start point of a first tween.
    captureParameters();
}

void SimpleSynth::noteOn(float f, int delay, float noteVelocity) {
    // Example: octave 2 and f 220 give 440 Hz and table 0, and the detuned saw runs at 439.56 Hz.
    // Phases and filter state carry over from the previous note.
    frequency = octave * f;
    detunedFrequency = frequency * 0.999f;
    // A note starts at once at the pitch of the last glide target.
    pitchFactor = glideTween.to;
    glideTween.progress = 1.0f;
    sawTable = sawTableFor(frequency);
    squareTable = squareTableFor(frequency);
    velocity = noteVelocity;
    // The delay counter is read by render and by renderLanes' start loop, and the envelope time
    // restarts at 0.
    delayPending = true;
    envelopeTime = 0.0f;
    delayCount = delay;
    active = true;
}

SimpleSynth::Segments SimpleSynth::segmentsFor(float attack, float release, float duration) {
    Segments s;
    // Example with attack 0.25, release 0.5 and duration 1: the attack ends at 0.24975, the
    // release lasts 0.375125 and starts at 0.624875. The 0.999 keeps the attack below the duration
    // even at attack 1.
    s.attackEnd = attack * 0.999f * duration;
    s.releaseLength = (duration - s.attackEnd) * release;
    // Computed as written rather than as duration - releaseLength. renderLanes calls this same
    // function, so both paths get the same float.
    s.releaseStart = s.attackEnd + (duration - (s.attackEnd + s.releaseLength));
    return s;
}

void SimpleSynth::render(float* stereo, int frames) {
    if (!active)
        return;
    // A mapped noteLength of 0.05..1 gives notes of 0.1 to 2 seconds. The segments are fixed for
    // this call even if the tween changes the times partway through it.
    const float duration = 2.0f * noteLength;
    const Segments amp = segmentsFor(attackTime, releaseTime, duration);
    const Segments flt = segmentsFor(filterAttackTime, filterReleaseTime, duration);
    const float size = static_cast<float>(tableSize);

    // Skipped delay frames advance neither the envelope nor the phases, and a delay that outlasts
    // the buffer carries on into the next call.
    for (int j = 0; j < frames; ++j) {
        // A delay of n leaves the first n - 1 frames silent.
        if (delayPending && delayCount >= 0) {
            --delayCount;
            if (delayCount > 0)
                continue;
            delayPending = false;
        }
        // Advanced before use, so the first sounding frame has t = 1/44100, and an attack of
        // length 0 never divides by zero.
        envelopeTime += timeStep;
        if (envelopeTime > duration) {
            // The rest of the buffer is left as it was, and the voice stays silent until the next
            // noteOn.
            active = false;
            return;
        }
        if (!parameterTween.isDone()) {
            // Each frame of a running tween writes every element back, including those whose start
            // and end agree.
            parameterTween.update(1.0f);
            for (int e = 0; e < SynthParameters::size; ++e)
                applyParameter(e, currentParameters[e]);
        }

        const float t = envelopeTime;
        float amplitude;
        // Example mid-attack, x = 0.5: slowCurve gives 0.1 and fastCurve 0.75. The release runs
        // the same curves reversed, using fastCurve when releaseCurve is set.
        if (t < amp.attackEnd) {
            const float x = t / amp.attackEnd;
            amplitude = attackCurve ? slowCurve(x) : fastCurve(x);
        } else if (t < amp.releaseStart) {
            amplitude = 1.0f;
        } else if (amp.releaseLength > 0.0f) {
            const float x = (t - amp.releaseStart) / amp.releaseLength;
            amplitude = 1.0f - (releaseCurve ? fastCurve(x) : slowCurve(x));
        } else {
            // Avoids the division by a release length of 0.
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
        // waveAmount 0 is pure saw and 1 pure square; the detuned saw reads the same saw table at
        // its own phase.
        float oscillator = (1.0f - waveAmount) * saw + waveAmount * square;
        if (detunedSawAmount > 0.0f)
            oscillator += readTable(sawTable, detunedPhase, tableSize) * detunedSawAmount;

        if (!glideTween.isDone())
            glideTween.update(1.0f);
        if (!waverTween.isDone()) {
            waverTween.update(1.0f);
            // When a waver glide ends and waver is still on, a new random target starts, so the
            // pitch keeps drifting.
            if (waverTween.isDone() && waverOn)
                waverTween.start(1.0f + 0.1f * Random::getInstance()->getFloat(1.0f) - 0.05f);
        }

        // Stepped after the reads, so this frame uses the phase from before. Example: 440 Hz on a
        // 1024-entry table steps about 10.22 entries. Waver does not move the detuned saw.
        phase = wrapPhase(phase + frequency * pitchFactor * waverFactor * size / 44100.0f, size);
        detunedPhase =
            wrapPhase(detunedPhase + detunedFrequency * pitchFactor * size / 44100.0f, size);

        // Example with filterCutoff 0.5: base is 5487.5, so envelope 0.5 gives 8306.25 Hz and -0.5
        // gives 2793.75 Hz; envelope 1 reaches 11075 and -1 gives 50.
        const float base = 10975.0f * filterCutoff;
        const float cutoff = envelope >= 0.0f ? base + envelope * (11025.0f - base) + 50.0f
                                              : base + envelope * base + 50.0f;
        // Called every frame; the filter recomputes only when cutoff or resonance differs from the
        // last call.
        filter.setCutoffAndResonance(cutoff, filterRes);
        const float filtered = filter.process(oscillator);

        // Loudness is grouped as renderLanes groups it, so both paths round the same products.
        const float v = fastTanh(distGain * filtered) * amplitude * (level * 0.25f * velocity);
        stereo[2 * j] += v;
        stereo[2 * j + 1] += v;
    }
}

// Turns a 0..1 control into the stored value. Example, FilterCutoff 0.5: 0.5 * 0.1 + 0.25 = 0.3.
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
    // Example: 2 gives 1 (no shift), 0 gives 4 and 4 gives 0.25.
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
    // The switches below test v itself, so raw and mapped input set them alike. glissDown and
    // waver are switches that no SynthParameters element carries, so no tween reaches them.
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
    // The glide target 0.5 halves the pitch, an octave down.
    case GlissDown:
        // Only a sounding note is heard to glide; the next note starts at the
        // glide's end value.
        glideTween.start(v > 0.5f ? 0.5f : 1.0f);
        break;
    case Waver:
        // Switching on starts a glide to a random factor. Switching off glides back to 1, and a
        // silent voice is set to 1 at once so its next note starts unwavered.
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
    // A linear search by name; an unknown name matches nothing and changes nothing.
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
        // Reports the live glide factor, which moves while a glide runs.
        return pitchFactor;
    default:
        return 0.0f;
    }
}

std::wstring SimpleSynth::getParameterName(int index) {
    // Out-of-range indices get an empty name.
    if (index < 0 || index >= NameCount)
        return std::wstring();
    return parameterNames[index];
}

void SimpleSynth::applyParameter(int element, float value) {
    // The tween runs between stored values, so each step is stored as it is.
    storeParameter(elementParameter[element], value, true);
}

// Curve switches are captured as 0 or 1, so a tween between them flips the switch once it passes
// 0.5. A tweened octave is heard only from the next noteOn.
void SimpleSynth::captureParameters() {
    for (int e = 0; e < SynthParameters::size; ++e)
        currentParameters[e] = getParameter(elementParameter[e]);
}

SynthParameters SimpleSynth::parametersFromMap(const std::map<std::wstring, float>& values) const {
    // Names missing from the map keep their present values.
    SynthParameters target = currentParameters;
    for (int e = 0; e < SynthParameters::size; ++e) {
        const int index = elementParameter[e];
        // Only names that have an element are looked up, so glissDown and waver in the map are not
        // applied on this path.
        auto found = values.find(parameterNames[index]);
        if (found != values.end())
            target[e] = mappedValue(index, found->second);
    }
    return target;
}

void SimpleSynth::setParameters(const std::map<std::wstring, float>& values, float rate) {
    // A silent voice, or a rate of 0 or below, sets every named value at once, mapped.
    if (rate <= 0.0f || !active) {
        for (const auto& entry : values)
            setParameter(entry.first, entry.second, false);
        return;
    }
    // The start values are the stored ones and the end values are mapped
    // once here, so the tween never maps a value twice.
    captureParameters();
    // Example: rate 2 gives a speed of about 0.0000454 per frame, so the tween spans 22050 frames.
    parameterTween.speed = rate / 44100.0f;
    parameterTween.start(parametersFromMap(values));
}

bool SimpleSynth::fitsLanes() const {
    // renderLanes steps no tween, so a voice with one running must render alone.
    if (!parameterTween.isDone() || !glideTween.isDone() || !waverTween.isDone())
        return false;
    const float size = static_cast<float>(tableSize);
    const float increment = frequency * pitchFactor * waverFactor * size / 44100.0f;
    const float detunedIncrement = detunedFrequency * pitchFactor * size / 44100.0f;
    // Increments below one table keep the lanes' single subtraction enough to wrap, and the lanes
    // only index tables of tableLength.
    return increment >= 0.0f && increment < size && detunedIncrement >= 0.0f &&
           detunedIncrement < size && phase >= 0.0f && phase < size && detunedPhase >= 0.0f &&
           detunedPhase < size && tableSize == tableLength;
}

void SimpleSynth::renderVoices(SimpleSynth* const* voices, int count, float* stereo, int frames) {
    int i = 0;
    while (i < count) {
        // Example: voices A, B and C with B unfit. A alone goes to renderLanes, then B renders,
        // then C starts the next group, so each frame gets A, B and C added in that order.
        SimpleSynth* group[laneCount];
        int grouped = 0;
        while (i < count && grouped < laneCount) {
            SimpleSynth* voice = voices[i];
            // Silent voices are skipped and never break a group.
            if (!voice->active) {
                ++i;
                continue;
            }
            if (!voice->fitsLanes()) {
                // Keep the order: the group so far first, then this voice.
                if (grouped > 0)
                    break;
                voice->render(stereo, frames);
                ++i;
                continue;
            }
            group[grouped++] = voice;
            ++i;
        }
        if (grouped > 0)
            renderLanes(group, grouped, stereo, frames);
    }
}

namespace {

// The envelope of one segment choice, lane by lane, as the scalar render
// computes it: attack S or Q of t / attack, 1 while sustained, 1 - Q or S of
// (t - release start) / release length, 0 when that length is 0.
inline Float4 envelopeCurve(Float4 t, Float4 attackEnd, Float4 releaseStart, Float4 releaseLength,
                            Int4 slowAttack, Int4 fastRelease, Int4& inAttack, Int4& inSustain) {
    // Both curve kinds are one formula, with k = -9 for slow or the fast constant. In sustain
    // lanes, or with a release length of 0, x is computed and then discarded, so its infinity or
    // NaN never reaches a sample.
    inAttack = t < attackEnd;
    inSustain = ~inAttack & (t < releaseStart);
    const Float4 x = (inAttack ? t : t - releaseStart) / (inAttack ? attackEnd : releaseLength);
    const Int4 slow = inAttack ? slowAttack : ~fastRelease;
    const Float4 k = slow ? splat(-9.0f) : splat(-0.3333333730697632f);
    return x / (x + (x - 1.0f) * k);
}

inline Float4 load4(const float* values) {
    return Float4{values[0], values[1], values[2], values[3]};
}

// Each lane reads its own voice's table.
inline Float4 gather(const float* const* tables, Int4 index) {
    return Float4{tables[0][index[0]], tables[1][index[1]], tables[2][index[2]],
                  tables[3][index[3]]};
}

} // namespace

LANES_TARGETS void SimpleSynth::renderLanes(SimpleSynth* const* group, int count, float* stereo,
                                            int frames) {
    // Lanes beyond count shadow the first voice: they compute what it
    // computes (so a full group is the common case), and nothing of them is
    // added or written back.
    SimpleSynth* voice[laneCount];
    // Example with count 2: lanes 2 and 3 copy voice 0, including its start frame, so they are
    // live exactly when lane 0 is.
    for (int l = 0; l < laneCount; ++l)
        voice[l] = group[l < count ? l : 0];

    const float size = static_cast<float>(tableLength);
    float durationLane[laneCount], attackEnd[laneCount], releaseStart[laneCount],
        releaseLength[laneCount], filterAttackEnd[laneCount], filterReleaseStart[laneCount],
        filterReleaseLength[laneCount];
    float increment[laneCount], detunedIncrement[laneCount];
    int start[laneCount];
    const float* saw[laneCount];
    const float* square[laneCount];

    for (int l = 0; l < laneCount; ++l) {
        SimpleSynth& v = *voice[l];
        // The same segment and increment computations as render, per voice.
        const float duration = 2.0f * v.noteLength;
        const Segments amp = segmentsFor(v.attackTime, v.releaseTime, duration);
        const Segments flt = segmentsFor(v.filterAttackTime, v.filterReleaseTime, duration);
        durationLane[l] = duration;
        attackEnd[l] = amp.attackEnd;
        releaseStart[l] = amp.releaseStart;
        releaseLength[l] = amp.releaseLength;
        filterAttackEnd[l] = flt.attackEnd;
        filterReleaseStart[l] = flt.releaseStart;
        filterReleaseLength[l] = flt.releaseLength;
        increment[l] = v.frequency * v.pitchFactor * v.waverFactor * size / 44100.0f;
        detunedIncrement[l] = v.detunedFrequency * v.pitchFactor * size / 44100.0f;
        saw[l] = v.sawTable;
        square[l] = v.squareTable;
        if (l >= count) {
            start[l] = start[0];
            continue;
        }
        // The start delay, counted down as the frames would count it.
        int j = 0;
        // Example, delay 3: the count goes 2, 1, 0, so start is 2 and frames 0 and 1 stay silent,
        // as render would skip them. A delay longer than frames leaves the rest for the next call.
        while (j < frames && v.delayPending && v.delayCount >= 0) {
            --v.delayCount;
            if (v.delayCount > 0) {
                ++j;
                continue;
            }
            v.delayPending = false;
        }
        start[l] = j;
    }

    // Gathers one member of the four lane voices into a vector.
    auto field = [&](float SimpleSynth::*member) {
        return Float4{voice[0]->*member, voice[1]->*member, voice[2]->*member, voice[3]->*member};
    };
    auto flag = [&](bool SimpleSynth::*member) {
        return Int4{voice[0]->*member ? -1 : 0, voice[1]->*member ? -1 : 0,
                    voice[2]->*member ? -1 : 0, voice[3]->*member ? -1 : 0};
    };
    // (Double4 is passed by reference only; see Lanes.h.)
    auto filterField = [&](double LadderFilter::*member, Double4& out) {
        out = Double4{voice[0]->filter.*member, voice[1]->filter.*member, voice[2]->filter.*member,
                      voice[3]->filter.*member};
    };

    const Float4 duration = load4(durationLane);
    const Float4 ampAttack = load4(attackEnd), ampReleaseStart = load4(releaseStart),
                 ampRelease = load4(releaseLength);
    const Float4 fltAttack = load4(filterAttackEnd), fltReleaseStart = load4(filterReleaseStart),
                 fltRelease = load4(filterReleaseLength);
    const Int4 slowAttack = flag(&SimpleSynth::attackCurve);
    const Int4 fastRelease = flag(&SimpleSynth::releaseCurve);
    const Int4 slowFilterAttack = flag(&SimpleSynth::filterAttackCurve);
    const Int4 fastFilterRelease = flag(&SimpleSynth::filterReleaseCurve);
    const Float4 envAmount = field(&SimpleSynth::filterEnvAmount);
    const Float4 wave = field(&SimpleSynth::waveAmount);
    const Float4 detuned = field(&SimpleSynth::detunedSawAmount);
    const bool anyDetuned =
        detuned[0] > 0.0f || detuned[1] > 0.0f || detuned[2] > 0.0f || detuned[3] > 0.0f;
    const Float4 base = 10975.0f * field(&SimpleSynth::filterCutoff);
    const Float4 resonanceArgument = field(&SimpleSynth::filterRes);
    Double4 resonanceValue;
    // Widened from float, as setCutoffAndResonance stores its argument.
    widen(resonanceArgument, resonanceValue);
    const Float4 drive = field(&SimpleSynth::distGain);
    // Grouped as render groups level * 0.25 * velocity.
    const Float4 loudness = field(&SimpleSynth::level) * 0.25f * field(&SimpleSynth::velocity);
    const Float4 step = field(&SimpleSynth::timeStep);
    const Float4 phaseStep = load4(increment), detunedStep = load4(detunedIncrement);
    const Int4 startFrame = Int4{start[0], start[1], start[2], start[3]};

    Float4 envelopeTime = field(&SimpleSynth::envelopeTime);
    Float4 phase = field(&SimpleSynth::phase);
    Float4 detunedPhase = field(&SimpleSynth::detunedPhase);
    // Between samples a ladder filter's previous stage inputs equal its
    // stage outputs (oldX = x, oldY1 = y1, ...; LadderFilter::process ends
    // that way, and a reset clears both), so five values per lane carry its
    // state here, which keeps the lanes in registers.
    Double4 y1, y2, y3, y4, x, p, k, r;
    filterField(&LadderFilter::y1, y1);
    filterField(&LadderFilter::y2, y2);
    filterField(&LadderFilter::y3, y3);
    filterField(&LadderFilter::y4, y4);
    // The lane x is the filter's previous input, oldX.
    filterField(&LadderFilter::oldX, x);
    filterField(&LadderFilter::p, p);
    filterField(&LadderFilter::k, k);
    filterField(&LadderFilter::r, r);
    // A NaN after updateCoefficients compares unequal, so such a lane recomputes on its first
    // frame, as the scalar call would.
    Float4 lastCutoff =
        Float4{voice[0]->filter.lastCutoffArgument, voice[1]->filter.lastCutoffArgument,
               voice[2]->filter.lastCutoffArgument, voice[3]->filter.lastCutoffArgument};
    Float4 lastResonance =
        Float4{voice[0]->filter.lastResonanceArgument, voice[1]->filter.lastResonanceArgument,
               voice[2]->filter.lastResonanceArgument, voice[3]->filter.lastResonanceArgument};
    const Double4 zero = {0.0, 0.0, 0.0, 0.0};

    // Lanes that have not ended; a lane sounds from its start frame on.
    Int4 running = Int4{-1, -1, -1, -1};
    // Shadow lanes also start running, which keeps the all-lanes fast path below open for short
    // groups. Frames before every real voice's start are not visited.
    int firstStart = frames;
    for (int l = 0; l < count; ++l)
        firstStart = start[l] < firstStart ? start[l] : firstStart;

    // Blocks of frames in two passes: first the oscillators and filters
    // (their recurrences are the critical path), then the amplitude, the
    // drive and the sum, which depend on nothing from frame to frame.
    constexpr int block = 64;
    // drivenAt holds four floats per frame of the block, clockAt each frame's envelope time, and
    // liveAt the lanes that sound in that frame.
    float drivenAt[laneCount * block];
    Float4 clockAt[block];
    Int4 liveAt[block];
    // Stops at the first block after every lane has ended.
    for (int blockStart = firstStart; blockStart < frames && anyLane(running);
         blockStart += block) {
        const int blockEnd = frames - blockStart < block ? frames : blockStart + block;
        for (int j = blockStart; j < blockEnd; ++j) {
            const int at = j - blockStart;
            // Cleared so the tanh pass and the second pass see defined values for frames in which
            // no lane plays.
            liveAt[at] = Int4{0, 0, 0, 0};
            storeLanes(drivenAt + laneCount * at, splat(0.0f));
            // A lane sounds once it has reached its start frame, until its clock passes the
            // duration.
            Int4 live = running & (Int4{j, j, j, j} >= startFrame);
            if (!anyLane(live))
                continue;

            // The envelope clock; a lane whose clock passes its duration ends
            // here and adds nothing.
            const Float4 clock = envelopeTime + step;
            envelopeTime = live ? clock : envelopeTime;
            // As render returns when the time passes the duration, the lane adds nothing from here
            // on and stays off.
            const Int4 ended = live & (clock > duration);
            running &= ~ended;
            live &= ~ended;
            if (!anyLane(live))
                continue;
            const Float4 t = clock;

            Int4 inFilterAttack, inFilterSustain;
            const Float4 fltCurve =
                envelopeCurve(t, fltAttack, fltReleaseStart, fltRelease, slowFilterAttack,
                              fastFilterRelease, inFilterAttack, inFilterSustain);
            // The same nested choice as render's filter envelope, selected lane by lane.
            const Float4 envelope =
                inFilterAttack
                    ? envAmount * fltCurve
                    : (inFilterSustain
                           ? envAmount
                           : (fltRelease > 0.0f ? envAmount * (1.0f - fltCurve) : splat(0.0f)));

            // Oscillators: interpolated table reads.
            const Int4 n = truncateToInt(phase);
            // n is truncated as static_cast<int> would truncate it, and fitsLanes keeps every
            // phase within 0..tableLength, so both indices stay in range.
            const Float4 u = phase - toFloat(n);
            const Int4 next = n < tableLength - 1 ? n + 1 : Int4{0, 0, 0, 0};
            const Float4 sawValue = (1.0f - u) * gather(saw, n) + u * gather(saw, next);
            const Float4 squareValue = (1.0f - u) * gather(square, n) + u * gather(square, next);
            Float4 oscillator = (1.0f - wave) * sawValue + wave * squareValue;
            if (anyDetuned) {
                const Int4 dn = truncateToInt(detunedPhase);
                const Float4 du = detunedPhase - toFloat(dn);
                const Int4 dnext = dn < tableLength - 1 ? dn + 1 : Int4{0, 0, 0, 0};
                const Float4 second = (1.0f - du) * gather(saw, dn) + du * gather(saw, dnext);
                // Lanes with no detuned saw keep the sum unchanged, as render skips the addition.
                oscillator = detuned > 0.0f ? oscillator + second * detuned : oscillator;
            }

            Float4 advanced = phase + phaseStep;
            // One subtraction is enough because fitsLanes kept each increment below one table;
            // lanes that do not sound keep their phase.
            advanced = advanced >= size ? advanced - size : advanced;
            phase = live ? advanced : phase;
            Float4 detunedAdvanced = detunedPhase + detunedStep;
            detunedAdvanced = detunedAdvanced >= size ? detunedAdvanced - size : detunedAdvanced;
            detunedPhase = live ? detunedAdvanced : detunedPhase;

            // The filter's cutoff follows the envelope; its coefficients are
            // recomputed only where the cutoff or resonance changed.
            const Float4 cutoff = envelope >= 0.0f ? base + envelope * (11025.0f - base) + 50.0f
                                                   : base + envelope * base + 50.0f;
            // A lane counts as changed where either argument differs from the last, matching
            // setCutoffAndResonance's early return.
            const Int4 changed =
                live & ((cutoff != lastCutoff) | (resonanceArgument != lastResonance));
            if (anyLane(changed)) {
                const bool allChanged = allLanes(changed);
                lastCutoff = changed ? cutoff : lastCutoff;
                lastResonance = changed ? resonanceArgument : lastResonance;
                const Float4 floored = cutoff < 50.0f ? splat(50.0f) : cutoff;
                Double4 newCutoff;
                widen(floored, newCutoff);
                // 44100.0 is the sampleRate each LadderFilter is built with, so these values match
                // computeCoefficients.
                const Double4 f = 2.0 * newCutoff / 44100.0;
                const Double4 newP = f * (1.8 - 0.8 * f);
                const Double4 newK = 2.0 * newP - 1.0;
                const Double4 tt = (1.0 - newP) * 1.386249;
                const Double4 newR =
                    resonanceValue * (tt * tt + 12.0 + 6.0 * tt) / (tt * tt + 12.0 - 6.0 * tt);
                // Only real lanes get cutoff and resonance, which getCutoff and getResonance
                // report.
                for (int l = 0; l < count; ++l) {
                    if (changed[l]) {
                        voice[l]->filter.cutoff = newCutoff[l];
                        voice[l]->filter.resonance = resonanceValue[l];
                    }
                }
                if (allChanged) {
                    p = newP;
                    k = newK;
                    r = newR;
                } else {
                    Long4 wide;
                    // The 32-bit mask is doubled so that it can select among double lanes.
                    widen(changed, wide);
                    p = wide ? newP : p;
                    k = wide ? newK : k;
                    r = wide ? newR : r;
                }
            }

            // Four ladder filters side by side, each with the checks of
            // LadderFilter::process.
            Double4 input;
            widen(oscillator, input);
            const Double4 newX = input - r * y4;
            // x - x is 0 only for finite x, so badX marks infinite or NaN inputs as isfinite
            // would.
            const Long4 badX = ~((newX - newX) == 0.0);
            // x and y1..y3 stand for oldX and oldY1..oldY3, which equal them between samples.
            const Double4 n1 = newX * p + x * p - k * y1;
            const Double4 n2 = n1 * p + y1 * p - k * y2;
            const Double4 n3 = n2 * p + y2 * p - k * y3;
            const Double4 n4 = n3 * p + y3 * p - k * y4;
            const Long4 nan4 = n4 != n4;
            const Double4 clippedNow = n4 - n4 * n4 * n4 / 6.0;
            const Float4 resultNow = narrow(clippedNow);
            Float4 filtered = resultNow;
            const Int4 finite = (resultNow - resultNow) == 0.0f;
            const bool anyNan = (nan4[0] | nan4[1] | nan4[2] | nan4[3]) != 0;
            const bool anyBadX = (badX[0] | badX[1] | badX[2] | badX[3]) != 0;
            // Shadow lanes mirror lane 0, so a short group still takes this path while its voices
            // stay finite.
            if (allLanes(live) && allLanes(finite) && !anyNan && !anyBadX) {
                // The common case: every lane sounds and stays finite.
                y1 = n1;
                y2 = n2;
                y3 = n3;
                y4 = clippedNow;
                x = newX;
            } else {
                // A NaN last stage clears the state before the clip; a
                // non-finite input or result clears it and gives 0.
                const Double4 s1 = nan4 ? zero : n1;
                const Double4 s2 = nan4 ? zero : n2;
                const Double4 s3 = nan4 ? zero : n3;
                const Double4 s4 = nan4 ? zero : n4;
                const Double4 clipped = s4 - s4 * s4 * s4 / 6.0;
                const Float4 result = narrow(clipped);
                const Int4 badResult = ~((result - result) == 0.0f) | narrow(badX);
                Long4 wideBad;
                widen(badResult, wideBad);
                Long4 wideLive;
                widen(live, wideLive);
                // Lanes marked keep take the computed state, and lanes marked clear zero all four
                // stages, as clearState does. Lanes that do not sound keep theirs.
                const Long4 keep = wideLive & ~wideBad;
                const Long4 clear = wideLive & wideBad;
                y1 = keep ? s1 : (clear ? zero : y1);
                y2 = keep ? s2 : (clear ? zero : y2);
                y3 = keep ? s3 : (clear ? zero : y3);
                y4 = keep ? clipped : (clear ? zero : y4);
                // A bad input leaves x at 0, as process sets it; a bad result keeps the new x, as
                // process restores oldX.
                const Double4 xAfter = badX ? zero : newX;
                x = wideLive ? xAfter : x;
                filtered = badResult ? splat(0.0f) : result;
            }

            // Only the drive product is stored here; tanh runs over the whole block afterwards.
            storeLanes(drivenAt + laneCount * at, drive * filtered);
            clockAt[at] = t;
            liveAt[at] = live;
        }

        // The drive's tanh as plain floats, as wide as the processor allows
        // (the scalar and lane tanh give the same bits).
        for (int i = 0; i < laneCount * (blockEnd - blockStart); ++i)
            drivenAt[i] = fastTanh(drivenAt[i]);

        for (int j = blockStart; j < blockEnd; ++j) {
            const int at = j - blockStart;
            const Int4 live = liveAt[at];
            if (!anyLane(live))
                continue;
            const Float4 t = clockAt[at];
            Int4 inAttack, inSustain;
            const Float4 ampCurve = envelopeCurve(t, ampAttack, ampReleaseStart, ampRelease,
                                                  slowAttack, fastRelease, inAttack, inSustain);
            // The amplitude envelope follows render's choice. It is computed in this pass because
            // no recurrence depends on it.
            const Float4 amplitude =
                inAttack ? ampCurve
                         : (inSustain ? splat(1.0f)
                                      : (ampRelease > 0.0f ? 1.0f - ampCurve : splat(0.0f)));
            // The same product order as render: tanh, then amplitude, then loudness.
            const Float4 value = loadLanes(drivenAt + laneCount * at) * amplitude * loudness;
            // Added lane by lane in voice order, as the voices would add.
            float* frame = stereo + 2 * j;
            float left = frame[0];
            float right = frame[1];
            // Adding the voices in order per frame gives the same float sums as rendering each
            // voice over the whole buffer in turn, since each frame's sum is formed left to right
            // either way.
            for (int l = 0; l < count; ++l) {
                if (live[l]) {
                    left += value[l];
                    right += value[l];
                }
            }
            frame[0] = left;
            frame[1] = right;
        }
    }

    // Shadow lanes write nothing back.
    for (int l = 0; l < count; ++l) {
        SimpleSynth& v = *voice[l];
        v.envelopeTime = envelopeTime[l];
        v.phase = phase[l];
        v.detunedPhase = detunedPhase[l];
        // A lane that passed its duration ends the voice, as render clears active.
        v.active = running[l] != 0;
        LadderFilter& f = v.filter;
        f.y1 = y1[l];
        f.y2 = y2[l];
        f.y3 = y3[l];
        f.y4 = y4[l];
        f.oldX = x[l];
        // oldY1..oldY3 equal y1..y3, so a later scalar process continues where the lanes stopped.
        f.oldY1 = y1[l];
        f.oldY2 = y2[l];
        f.oldY3 = y3[l];
        f.x = x[l];
        f.p = p[l];
        f.k = k[l];
        f.r = r[l];
        // Keeping the last arguments lets the next setCutoffAndResonance skip unchanged values.
        f.lastCutoffArgument = lastCutoff[l];
        f.lastResonanceArgument = lastResonance[l];
    }
}
