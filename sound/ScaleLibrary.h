#pragma once

#include <map>
#include <string>
#include <vector>

// A fixed table of 60 named scales, each stored as the semitone steps of one
// octave (they add up to 12), and the equal-tempered note table that turns a
// scale, a base note and a number of octaves into frequencies in Hz.
// Used only on the thread that builds the sounder.
class ScaleLibrary {
public:
    ScaleLibrary();
    ~ScaleLibrary();

    // mask[i] is 1 when semitone i belongs to the scale; a mask without
    // semitone 0 is refused. The name also becomes the last candidate.
    void addScale(const std::wstring& name, const int mask[12]);
    void setCandidateScales(const std::vector<std::wstring>& names);

    // Appends (never clears) the notes of the scale from baseNote up to and
    // including baseNote + 12 * octaves. An empty or unknown scale name is
    // replaced by a candidate drawn at random, and the drawn name is written
    // back. Notes outside the MIDI range end the list.
    void getNotes(std::vector<float>& out, int baseNote, int octaves, std::wstring& scaleName);

    // The frequency of MIDI note 0..127 (note 69 is 440 Hz); 0 outside.
    static float noteFrequency(int note);

    const std::vector<int>* findSteps(const std::wstring& name) const;
    const std::vector<std::wstring>& getCandidates() const { return candidates; }

    static constexpr int noteCount = 128;

private:
    std::map<std::wstring, std::vector<int>> scales;
    std::vector<std::wstring> candidates;
};
