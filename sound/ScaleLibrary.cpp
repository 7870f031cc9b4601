/*
 * Builds the scale table from rows of 'x' marks and renders a scale as frequencies. Each row's
 * 12-slot mask is turned into the semitone steps between consecutive members. Those steps are then
 * walked cyclically from a base note through one shared equal-tempered table. Every row begins
 * with 'x', so every built-in scale is stored and also becomes a candidate for a random draw until
 * setCandidateScales replaces that list.
 */
#include "sound/ScaleLibrary.h"

#include "helper/Random.h"

#include <cmath>

namespace {

// Twelve notes per doubling, anchored at note 69 = 440 Hz: note 81 gives 440 * 2^1 = 880 Hz, note
// 57 gives 220 Hz.
struct NoteTable {
    float hz[ScaleLibrary::noteCount];
    NoteTable() {
        for (int n = 0; n < ScaleLibrary::noteCount; ++n)
            hz[n] = static_cast<float>(440.0 * std::pow(2.0, (n - 69) / 12.0));
    }
};

// Built at its first use, so even a library made during static
// initialisation finds it filled.
const NoteTable& noteTable() {
    static const NoteTable table;
    return table;
}

struct ScaleRow {
    const wchar_t* name;
    const char* semitones; // "x" where the semitone belongs to the scale
};

// Two pairs of rows hold the same set on purpose: NaturalMinor and
// MelodicMinorDesc, LydianAugmented and LydianWholetone.
const ScaleRow scaleRows[] = {
    {L"Chromatic", "xxxxxxxxxxxx"},
    {L"Spanish", "xx.xxx.x.x.."},
    {L"Flamenco", "xx.xx.xx.x.."},
    {L"Symmetrical", "xx.xx.xx.xx."},
    {L"Diminished", "x.xx.xx.xx.x"},
    {L"Wholetone", "x.x.x.x.x.x."},
    {L"Augmented", "x..xx..xx..x"},
    {L"3Semitone", "x..x..x..x.."},
    {L"4Semitone", "x...x...x..."},
    {L"UltraLocrian", "xx.xx.x.xx.."},
    {L"SuperLocrian", "xx.xx.x.x.x."},
    {L"Indian", "xx.xx..xx.x."},
    {L"Locrian", "xx.x.xx.x.x."},
    {L"Phrygian", "xx.x.x.xx.x."},
    {L"NeapolitanMajor", "xx.x.x.xx..x"},
    {L"Blues", "x..x.xxx..x."},
    {L"Javanese", "xx.x.x.x.xx."},
    {L"NeapolitanMinor", "xx.x.x.x.x.x"},
    {L"Todi", "xx.x..xxx..x"},
    {L"Persian", "xx..xxx.x..x"},
    {L"Oriental", "xx..xxx..xx."},
    {L"PhrygianMajor", "xx..x.xxx.x."},
    {L"DoubleHarmonic", "xx..x.xxx..x"},
    {L"Marva", "xx..x.xx.x.x"},
    {L"Enigmatic", "xx..x.x.x.xx"},
    {L"LocrianNatural2nd", "x.xx.xx.x.x."},
    {L"NaturalMinor", "x.xx.x.xx.x."},
    {L"HarmonicMinor", "x.xx.x.xx..x"},
    {L"Dorian", "x.xx.x.x.xx."},
    {L"MelodicMinorAsc", "x.xx.x.x.x.x"},
    {L"MelodicMinorDesc", "x.xx.x.xx.x."},
    {L"HungarianGypsy", "x.xx..xxx.x."},
    {L"HungarianMinor", "x.xx..xxx..x"},
    {L"Romanian", "x.xx..xx.xx."},
    {L"LocrianMajor", "x.x.xxx.x.x."},
    {L"Hindu", "x.x.x.xxx.x."},
    {L"Ethiopian", "x.x.x.xxx..x"},
    {L"Mixolydian", "x.x.xx.x.xx."},
    {L"Major", "x.x.xx.x.x.x"},
    {L"MajorBebop", "x.x.xx.xxx.x"},
    {L"MinorBebop", "x.xxxx.x.xx."},
    {L"MixolydianAugmented", "x.x.xx..xxx."},
    {L"HarmonicMajor", "x.x.xx..xx.x"},
    {L"LydianMinor", "x.x.x.xxx.x."},
    {L"LydianDominant", "x.x.x.xx.xx."},
    {L"Lydian", "x.x.x.xx.x.x"},
    {L"LydianAugmented", "x.x.x.x.x.xx"},
    {L"LydianWholetone", "x.x.x.x.x.xx"},
    {L"RockNRoll", "x..xxx.x.xx."},
    {L"HungarianMajor", "x..xx.xx.xx."},
    {L"Balinese", "xx.x...xx..."},
    {L"Pelog", "xx.x...x..x."},
    {L"Iwato", "xx...xx...x."},
    {L"Japanese", "xx...x.xx..."},
    {L"Insen", "xx...x.x..x."},
    {L"Hirajoshi", "x.xx...xx..."},
    {L"PentatonicMajor", "x.x.x..x.x.."},
    {L"Egyptian", "x.x..x.x..x."},
    {L"PentatonicMinor", "x..x.x.x..x."},
    {L"Chinese", "x...x.xx...x"},
};

} // namespace

ScaleLibrary::ScaleLibrary() {
    for (const ScaleRow& row : scaleRows) {
        // Each row supplies 12 marks; only 'x' counts as a member, any other character as absent.
        int mask[12];
        for (int i = 0; i < 12; ++i)
            mask[i] = row.semitones[i] == 'x' ? 1 : 0;
        addScale(row.name, mask);
    }
}

ScaleLibrary::~ScaleLibrary() = default;

void ScaleLibrary::addScale(const std::wstring& name, const int mask[12]) {
    // Without semitone 0 the steps could not start on the base note, so such a mask adds neither a
    // scale nor a candidate.
    if (mask[0] == 0)
        return;
    // Each semitone of the scale records the distance to the next one above
    // it, the highest the distance to the octave.
    int steps[12];
    int next = 12;
    // For Major (0,2,4,5,7,9,11), next falls 12→11→9→7→5→4→2, giving steps 1 at 11, 2 at 9 … 2 at
    // 0; read upward the list is 2,2,1,2,2,2,1, summing to 12.
    for (int s = 11; s >= 0; --s) {
        if (mask[s] == 0)
            continue;
        steps[s] = next - s;
        next = s;
    }
    std::vector<int> list;
    for (int s = 0; s < 12; ++s)
        if (mask[s] != 0)
            list.push_back(steps[s]);
    // A repeated name overwrites the stored steps but is appended to the candidates again, so it
    // is listed twice.
    scales[name] = list;
    candidates.push_back(name);
}

void ScaleLibrary::setCandidateScales(const std::vector<std::wstring>& names) {
    candidates.clear();
    // Names need not exist in the table; getNotes appends nothing when it draws one that is
    // absent.
    candidates = names;
}

const std::vector<int>* ScaleLibrary::findSteps(const std::wstring& name) const {
    auto found = scales.find(name);
    // The pointer refers into the map's node, which later insertions leave in place.
    return found == scales.end() ? nullptr : &found->second;
}

float ScaleLibrary::noteFrequency(int note) {
    if (note < 0 || note >= noteCount)
        return 0.0f;
    return noteTable().hz[note];
}

void ScaleLibrary::getNotes(std::vector<float>& out, int baseNote, int octaves,
                            std::wstring& scaleName) {
    const std::vector<int>* steps = findSteps(scaleName);
    if (steps == nullptr) {
        // With no candidates there is nothing to draw from.
        if (candidates.empty())
            return;
        int index = Random::getInstance()->getInt(static_cast<int>(candidates.size()));
        steps = findSteps(candidates[index]);
        if (steps == nullptr)
            return;
        // scaleName changes only once the drawn name resolves, so a failed draw leaves it as
        // passed.
        scaleName = candidates[index];
    }
    if (steps->empty())
        return;
    const NoteTable& table = noteTable();
    // The top note is included: base 60 with 1 octave of Major yields 60,62,64,65,67,69,71,72 and
    // stops at 74; 0 octaves yields only the base, a negative count nothing.
    const int last = baseNote + 12 * octaves;
    size_t stepIndex = 0;
    for (int d = baseNote; d < last + 1;) {
        // A note outside 0..127 ends the list, keeping what was appended before it.
        if (d < 0 || d >= noteCount)
            return;
        out.push_back(table.hz[d]);
        d += (*steps)[stepIndex];
        // The steps wrap around, so each octave repeats the pattern from the same degree.
        stepIndex = (stepIndex + 1) % steps->size();
    }
}
