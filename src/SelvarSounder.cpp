/*
 * Renders the game's stereo audio and turns game events into notes from one run of scale notes
 * chosen at construction. Five polyphonic synth banks play the notes, and up to 128 drone voices
 * are handed out by index and then steered by that index. process cuts each request into pieces of
 * at most maxFrames. renderPiece mixes the banks, a delay, the drones, two granulator sends, a
 * chorus and further effects, then a soft limiter and the master fade. Every event and query
 * except addSoundFile takes the one lock: if it cannot be taken, events do nothing and the render
 * outputs silence.
 */
#include "src/SelvarSounder.h"

#include "helper/Random.h"
#include "src/synth/FlushDenormals.h"
#include "src/synth/SynthPresets.h"

#include "src/synth/FastTanh.h"

#include <cmath>

// Every member is value-initialised in this list, so both send buffers start as zeros. sendLevel
// 0.2 scales what the granulators receive, and masterLevel 1 means full volume.
SelvarSounder::SelvarSounder()
    : droneVoices(), blueSynth(), greenSynth(), redSynth(), mergeSynth(), completionSynth(),
      synthDelay(), mainDelay(), lowGranulator(), highGranulator(), chorus(), bitCrusher(),
      flanger(), resonatorBank(), sendLevel(0.2f), lowSend(), highSend(), scales(), scaleNotes(),
      scaleName(), lock(), masterLevel(1.0f), masterFade(&masterLevel, 0.000015f) {
    // The output is interleaved stereo, two floats per frame, as process and renderPiece assume.
    numInputChannels = 0;
    numOutputChannels = 2;
    sampleRate = 44100.0;
    // The fade counts as finished from the start, so renderPiece leaves the level alone until
    // fadeOut starts it.
    masterFade.progress = 1.0f;

    scales.setCandidateScales(
        {L"Major", L"Lydian", L"Mixolydian", L"Phrygian", L"PentatonicMajor"});
    // A base note from 48 to 59 (C3 to B3), each about equally likely.
    const double r = Random::getInstance()->getFloat(1.0f);
    const int baseNote = 48 + static_cast<int>(11.999900000002526 * r);
    // getNotes fills scaleNotes and scaleName from the candidates above, starting at the base
    // note. The drones' hue spread treats the result as the run's two octaves.
    scales.getNotes(scaleNotes, baseNote, 2, scaleName);

    // Each bank gets its own preset, so the colour, merge and completion notes sound different
    // while sharing the one note run.
    blueSynth.setParameters(SynthPresets::valueCount, SynthPresets::blue);
    greenSynth.setParameters(SynthPresets::valueCount, SynthPresets::green);
    redSynth.setParameters(SynthPresets::valueCount, SynthPresets::red);
    mergeSynth.setParameters(SynthPresets::valueCount, SynthPresets::merge);
    completionSynth.setParameters(SynthPresets::valueCount, SynthPresets::completion);

    synthDelay.setDelayTime(0.25f);
    synthDelay.setFeedback(0.5f);
    synthDelay.setMix(0.33f);
    mainDelay.setDelayTime(0.66f);
    mainDelay.setFeedback(0.5f);
    mainDelay.setMix(0.25f);

    lowGranulator.setDensity(0.66f);
    lowGranulator.setGrainLength(2.0f);
    lowGranulator.setPitch(0.5f);
    // The granulators are told the largest piece process will hand them, which matches the 2 *
    // maxFrames send buffers.
    lowGranulator.setMaxFrames(maxFrames);
    highGranulator.setDensity(1.0f);
    highGranulator.setGrainLength(2.0f);
    highGranulator.setPitch(2.0f);
    highGranulator.setMaxFrames(maxFrames);

    // The crusher's mix is 0 from the third frame on: it passes the signal.
    bitCrusher.setBits(4.0f);
    bitCrusher.setHoldRate(0.1f);
    bitCrusher.setMix(0.0f, false);

    resonatorBank.setMix(0.33f);
    resonatorBank.setGain(0.025f);
    chorus.setWet(1.0f);
}

SelvarSounder::~SelvarSounder() = default;

// The input is ignored. A null buffer or a count of 0 or less does nothing.
void SelvarSounder::process(const float*, float* output, int frames) {
    if (output == nullptr || frames <= 0)
        return;
    FlushDenormals flush;
    // The lock is held until the function returns, so no event changes voices between pieces.
    ScopedLock hold(lock);
    if (!hold.isLocked()) {
        // Without the lock the events could race the render: silence.
        for (int i = 0; i < 2 * frames; ++i)
            output[i] = 0.0f;
        return;
    }
    // Example: 100000 frames become pieces of 88200 and then 11800, with output advancing two
    // floats per frame.
    while (frames > 0) {
        const int piece = frames < maxFrames ? frames : maxFrames;
        renderPiece(output, piece);
        output += 2 * piece;
        frames -= piece;
    }
}

// The piece starts from silence, overwriting rather than adding. frames must be at most maxFrames,
// the size of the send buffers.
void SelvarSounder::renderPiece(float* output, int frames) {
    const int n = 2 * frames;
    for (int i = 0; i < n; ++i)
        output[i] = 0.0f;

    // The five banks in order blue, green, red, merge, completion, each in
    // voice order, rendered together.
    SimpleSynth* voices[5 * PolyphonicSynth<SimpleSynth>::voiceCount];
    int count = 0;
    count += blueSynth.collectActive(voices + count);
    count += greenSynth.collectActive(voices + count);
    count += redSynth.collectActive(voices + count);
    count += mergeSynth.collectActive(voices + count);
    count += completionSynth.collectActive(voices + count);
    SimpleSynth::renderVoices(voices, count, output, frames);
    // The synth delay runs before the drones are added, so only the banks' notes echo in it.
    synthDelay.process(output, frames);

    // Every drone whose level is above 0, in index order, rendered together.
    DroneVoice* sounding[droneCount];
    int drones = 0;
    for (DroneVoice& drone : droneVoices)
        if (drone.getLevel() > 0.0f)
            sounding[drones++] = &drone;
    DroneVoice::renderVoices(sounding, drones, output, frames);

    // Both granulators get the same send; their returns skip the chorus.
    for (int i = 0; i < n; ++i) {
        // Example: a sample of 0.5 with sendLevel 0.2 sends 0.1 to each granulator.
        const float send = output[i] * sendLevel;
        lowSend[i] = send;
        highSend[i] = send;
    }
    lowGranulator.process(lowSend, frames);
    highGranulator.process(highSend, frames);
    // The chorus works on the mix before the granulator returns are added back.
    chorus.process(output, frames);
    for (int i = 0; i < n; ++i) {
        // The low return comes back at twice its level and the high one at 1.25 times.
        const float withLow = output[i] + lowSend[i] * 2.0f;
        output[i] = withLow + highSend[i] * 1.25f;
    }

    // From here on each effect processes the whole mix, returns included, in this fixed order.
    mainDelay.process(output, frames);
    bitCrusher.process(output, frames);
    flanger.process(output, frames);
    resonatorBank.process(output, frames);

    // A soft limiter: no sample leaves -0.99..0.99.
    const float drive = 0.9f;
    const float pi = 3.14159265358979f;
    // Example: 0.5 becomes about tanh(0.5 * 0.9 * pi) = tanh(1.41) ≈ 0.89, times 0.99 ≈ 0.88.
    // Large inputs approach ±0.99.
    for (int i = 0; i < n; ++i)
        output[i] = fastTanh(output[i] * drive * pi) * 0.99f;

    // Skipped while the level is 1. Once fadeOut has pushed it below 1, every frame scales both
    // channels and advances the fade one step, so the fade's pace is counted in frames.
    if (masterLevel < 1.0f) {
        for (int j = 0; j < frames; ++j) {
            output[2 * j] *= masterLevel;
            output[2 * j + 1] *= masterLevel;
            if (!masterFade.isDone())
                masterFade.update(1.0f);
        }
    }
}

// The loader arrives by value and its reference is dropped here; nothing is kept.
void SelvarSounder::addSoundFile(std::shared_ptr<SoundFileLoader> loader) {
    // The game plays no sound files.
    loader.reset();
}

// The note index comes from getInt with the run's size; an empty run plays nothing.
void SelvarSounder::playScaleNote(PolyphonicSynth<SimpleSynth>& bank) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return;
    if (!scaleNotes.empty())
        bank.noteOn(scaleNotes[Random::getInstance()->getInt(static_cast<int>(scaleNotes.size()))]);
}

void SelvarSounder::playBlueNote() {
    playScaleNote(blueSynth);
}

void SelvarSounder::playGreenNote() {
    playScaleNote(greenSynth);
}

void SelvarSounder::playRedNote() {
    playScaleNote(redSynth);
}

// The caller holds the lock. NaN and negatives become 0, and values over 1 become 1. Example with
// 15 notes: 1 gives 14.99, truncated to 14, the top note; 0.5 gives 7.495, index 7. The 0.01 keeps
// position 1 inside the run.
void SelvarSounder::playPositionNote(PolyphonicSynth<SimpleSynth>& bank, float position) {
    if (scaleNotes.empty())
        return;
    if (!(position >= 0.0f))
        position = 0.0f;
    if (position > 1.0f)
        position = 1.0f;
    const double count = static_cast<double>(scaleNotes.size());
    bank.noteOn(scaleNotes[static_cast<size_t>(position * (count - 0.01))]);
}

void SelvarSounder::playMergeNote(float position) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return;
    playPositionNote(mergeSynth, position);
}

void SelvarSounder::playCompletionNote(float position) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return;
    playPositionNote(completionSynth, position);
}

// Takes the first voice whose level is 0 or below, in index order. The hue is clamped like a
// position (NaN to 0) and picks the note the same way, while pan passes on unclamped. With an
// empty run the voice keeps its earlier frequency. Returns -1 if the lock fails or all 128 voices
// sound.
int SelvarSounder::allocateDroneVoice(float hue, float pan) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return -1;
    if (!(hue >= 0.0f))
        hue = 0.0f;
    if (hue > 1.0f)
        hue = 1.0f;
    for (int index = 0; index < droneCount; ++index) {
        DroneVoice& drone = droneVoices[index];
        if (drone.getLevel() > 0.0f)
            continue;
        // The hue spreads over the run's two octaves, low to high.
        if (!scaleNotes.empty()) {
            const double count = static_cast<double>(scaleNotes.size());
            drone.setFrequency(scaleNotes[static_cast<size_t>((count - 0.01) * hue)]);
        }
        drone.setPan(pan);
        // Above 0 at once, so the voice counts as taken from here on.
        drone.setLevel(0.1f);
        return index;
    }
    return -1;
}

// Level 0 frees the index for the next allocation. -1, or any index outside 0..127, is ignored.
void SelvarSounder::releaseDroneVoice(int voice) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return;
    if (voice >= 0 && voice < droneCount)
        droneVoices[voice].setLevel(0.0f);
}

// The level is not clamped: 0 or below frees the voice too, because allocation treats only levels
// above 0 as taken.
void SelvarSounder::setDroneLevel(int voice, float level) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return;
    if (voice >= 0 && voice < droneCount)
        droneVoices[voice].setLevel(level);
}

void SelvarSounder::setDronePan(int voice, float pan) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return;
    if (voice >= 0 && voice < droneCount)
        droneVoices[voice].setPan(pan);
}

void SelvarSounder::setDroneShape(int voice, float shape) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return;
    if (voice >= 0 && voice < droneCount)
        droneVoices[voice].setShape(shape);
}

void SelvarSounder::fadeOut() {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return;
    // The first step is taken here because renderPiece advances the fade only while masterLevel is
    // below 1.
    masterFade.start(0.0f);
    masterFade.update(1.0f);
}

// Completion and any other value fall to the completion bank. Every caller already holds the lock.
PolyphonicSynth<SimpleSynth>& SelvarSounder::bankFor(Bank bank) {
    switch (bank) {
    case Bank::Blue:
        return blueSynth;
    case Bank::Green:
        return greenSynth;
    case Bank::Red:
        return redSynth;
    case Bank::Merge:
        return mergeSynth;
    default:
        return completionSynth;
    }
}

int SelvarSounder::getSoundingVoices(Bank bank) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return 0;
    return bankFor(bank).activeVoices();
}

float SelvarSounder::getVoiceFrequency(Bank bank, int voice) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return 0.0f;
    // An index outside the bank's voices gives 0, as does a failed lock.
    if (voice < 0 || voice >= PolyphonicSynth<SimpleSynth>::voiceCount)
        return 0.0f;
    return bankFor(bank).voice(voice).getFrequency();
}

float SelvarSounder::getDroneLevel(int voice) {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return 0.0f;
    // An index outside 0..127 gives 0, as does a failed lock.
    if (voice < 0 || voice >= droneCount)
        return 0.0f;
    return droneVoices[voice].getLevel();
}

// A failed lock gives 0, the same value as a finished fade.
float SelvarSounder::getMasterLevel() {
    ScopedLock hold(lock);
    if (!hold.isLocked())
        return 0.0f;
    return masterLevel;
}
