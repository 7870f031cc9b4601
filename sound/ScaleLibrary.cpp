#include "sound/ScaleLibrary.h"

#include "helper/Random.h"

#include <cmath>

namespace {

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
    // The semitones above the first note that belong to the scale, ending
    // with stop (-1) when there are fewer than 12.
    int semitones[12];
};

// Two pairs of rows hold the same set on purpose: NaturalMinor and
// MelodicMinorDesc, LydianAugmented and LydianWholetone.
constexpr int stop = -1;
const ScaleRow scaleRows[] = {
    {L"Chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {L"Spanish", {0, 1, 3, 4, 5, 6, 8, 10, stop}},
    {L"Flamenco", {0, 1, 3, 4, 5, 7, 8, 10, stop}},
    {L"Symmetrical", {0, 1, 3, 4, 6, 7, 9, 10, stop}},
    {L"Diminished", {0, 2, 3, 5, 6, 8, 9, 11, stop}},
    {L"Wholetone", {0, 2, 4, 6, 8, 10, stop}},
    {L"Augmented", {0, 3, 4, 7, 8, 11, stop}},
    {L"3Semitone", {0, 3, 6, 9, stop}},
    {L"4Semitone", {0, 4, 8, stop}},
    {L"UltraLocrian", {0, 1, 3, 4, 6, 8, 9, stop}},
    {L"SuperLocrian", {0, 1, 3, 4, 6, 8, 10, stop}},
    {L"Indian", {0, 1, 3, 4, 7, 8, 10, stop}},
    {L"Locrian", {0, 1, 3, 5, 6, 8, 10, stop}},
    {L"Phrygian", {0, 1, 3, 5, 7, 8, 10, stop}},
    {L"NeapolitanMajor", {0, 1, 3, 5, 7, 8, 11, stop}},
    {L"Blues", {0, 3, 5, 6, 7, 10, stop}},
    {L"Javanese", {0, 1, 3, 5, 7, 9, 10, stop}},
    {L"NeapolitanMinor", {0, 1, 3, 5, 7, 9, 11, stop}},
    {L"Todi", {0, 1, 3, 6, 7, 8, 11, stop}},
    {L"Persian", {0, 1, 4, 5, 6, 8, 11, stop}},
    {L"Oriental", {0, 1, 4, 5, 6, 9, 10, stop}},
    {L"PhrygianMajor", {0, 1, 4, 5, 7, 8, 10, stop}},
    {L"DoubleHarmonic", {0, 1, 4, 5, 7, 8, 11, stop}},
    {L"Marva", {0, 1, 4, 6, 7, 9, 11, stop}},
    {L"Enigmatic", {0, 1, 4, 6, 8, 10, 11, stop}},
    {L"LocrianNatural2nd", {0, 2, 3, 5, 6, 8, 10, stop}},
    {L"NaturalMinor", {0, 2, 3, 5, 7, 8, 10, stop}},
    {L"HarmonicMinor", {0, 2, 3, 5, 7, 8, 11, stop}},
    {L"Dorian", {0, 2, 3, 5, 7, 9, 10, stop}},
    {L"MelodicMinorAsc", {0, 2, 3, 5, 7, 9, 11, stop}},
    {L"MelodicMinorDesc", {0, 2, 3, 5, 7, 8, 10, stop}},
    {L"HungarianGypsy", {0, 2, 3, 6, 7, 8, 10, stop}},
    {L"HungarianMinor", {0, 2, 3, 6, 7, 8, 11, stop}},
    {L"Romanian", {0, 2, 3, 6, 7, 9, 10, stop}},
    {L"LocrianMajor", {0, 2, 4, 5, 6, 8, 10, stop}},
    {L"Hindu", {0, 2, 4, 5, 7, 8, 10, stop}},
    {L"Ethiopian", {0, 2, 4, 5, 7, 8, 11, stop}},
    {L"Mixolydian", {0, 2, 4, 5, 7, 9, 10, stop}},
    {L"Major", {0, 2, 4, 5, 7, 9, 11, stop}},
    {L"MajorBebop", {0, 2, 4, 5, 7, 8, 9, 11, stop}},
    {L"MinorBebop", {0, 2, 3, 4, 5, 7, 9, 10, stop}},
    {L"MixolydianAugmented", {0, 2, 4, 5, 8, 9, 10, stop}},
    {L"HarmonicMajor", {0, 2, 4, 5, 8, 9, 11, stop}},
    {L"LydianMinor", {0, 2, 4, 6, 7, 8, 10, stop}},
    {L"LydianDominant", {0, 2, 4, 6, 7, 9, 10, stop}},
    {L"Lydian", {0, 2, 4, 6, 7, 9, 11, stop}},
    {L"LydianAugmented", {0, 2, 4, 6, 8, 10, 11, stop}},
    {L"LydianWholetone", {0, 2, 4, 6, 8, 10, 11, stop}},
    {L"RockNRoll", {0, 3, 4, 5, 7, 9, 10, stop}},
    {L"HungarianMajor", {0, 3, 4, 6, 7, 9, 10, stop}},
    {L"Balinese", {0, 1, 3, 7, 8, stop}},
    {L"Pelog", {0, 1, 3, 7, 10, stop}},
    {L"Iwato", {0, 1, 5, 6, 10, stop}},
    {L"Japanese", {0, 1, 5, 7, 8, stop}},
    {L"Insen", {0, 1, 5, 7, 10, stop}},
    {L"Hirajoshi", {0, 2, 3, 7, 8, stop}},
    {L"PentatonicMajor", {0, 2, 4, 7, 9, stop}},
    {L"Egyptian", {0, 2, 5, 7, 10, stop}},
    {L"PentatonicMinor", {0, 3, 5, 7, 10, stop}},
    {L"Chinese", {0, 4, 6, 7, 11, stop}},
};

} // namespace

ScaleLibrary::ScaleLibrary() {
    for (const ScaleRow& row : scaleRows) {
        int mask[12] = {};
        for (int i = 0; i < 12 && row.semitones[i] >= 0; ++i)
            mask[row.semitones[i]] = 1;
        addScale(row.name, mask);
    }
}

ScaleLibrary::~ScaleLibrary() = default;

void ScaleLibrary::addScale(const std::wstring& name, const int mask[12]) {
    if (mask[0] == 0)
        return;
    // Each semitone of the scale records the distance to the next one above
    // it, the highest the distance to the octave.
    int steps[12];
    int next = 12;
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
    scales[name] = list;
    candidates.push_back(name);
}

void ScaleLibrary::setCandidateScales(const std::vector<std::wstring>& names) {
    candidates.clear();
    candidates = names;
}

const std::vector<int>* ScaleLibrary::findSteps(const std::wstring& name) const {
    auto found = scales.find(name);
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
        scaleName = candidates[index];
    }
    if (steps->empty())
        return;
    const NoteTable& table = noteTable();
    const int last = baseNote + 12 * octaves;
    size_t stepIndex = 0;
    for (int d = baseNote; d < last + 1;) {
        if (d < 0 || d >= noteCount)
            return;
        out.push_back(table.hz[d]);
        d += (*steps)[stepIndex];
        stepIndex = (stepIndex + 1) % steps->size();
    }
}
