/*
 * Checks ScaleLibrary against a written table of 60 scales, where each row gives a name, the
 * semitones of one octave above the root and the step list. The tests compare the library's
 * candidate order, step lists and note lists with that table. Note lists come from getNotes, which
 * appends equal-tempered frequencies to the caller's vector; when the name is empty it draws a
 * candidate and writes the choice back. The tests also pin down what happens with unknown names, a
 * refused mask and notes past either end of the 0–127 note table.
 */
#include "sound/ScaleLibrary.h"
#include "helper/Random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// One scale as two space-separated strings read by numbers(). The steps are the gaps between
// successive semitones, with the last gap closing the octave, so Blues 0 3 5 6 7 10 gives 3 2 1 1
// 3 2.
struct Row {
    const wchar_t* name;
    const char* semitones;
    const char* steps;
};

// The scale table as published: name, semitones above the first note, and
// the step list.
const Row table[] = {
    {L"Chromatic", "0 1 2 3 4 5 6 7 8 9 10 11", "1 1 1 1 1 1 1 1 1 1 1 1"},
    {L"Spanish", "0 1 3 4 5 6 8 10", "1 2 1 1 1 2 2 2"},
    {L"Flamenco", "0 1 3 4 5 7 8 10", "1 2 1 1 2 1 2 2"},
    {L"Symmetrical", "0 1 3 4 6 7 9 10", "1 2 1 2 1 2 1 2"},
    {L"Diminished", "0 2 3 5 6 8 9 11", "2 1 2 1 2 1 2 1"},
    {L"Wholetone", "0 2 4 6 8 10", "2 2 2 2 2 2"},
    {L"Augmented", "0 3 4 7 8 11", "3 1 3 1 3 1"},
    {L"3Semitone", "0 3 6 9", "3 3 3 3"},
    {L"4Semitone", "0 4 8", "4 4 4"},
    {L"UltraLocrian", "0 1 3 4 6 8 9", "1 2 1 2 2 1 3"},
    {L"SuperLocrian", "0 1 3 4 6 8 10", "1 2 1 2 2 2 2"},
    {L"Indian", "0 1 3 4 7 8 10", "1 2 1 3 1 2 2"},
    {L"Locrian", "0 1 3 5 6 8 10", "1 2 2 1 2 2 2"},
    {L"Phrygian", "0 1 3 5 7 8 10", "1 2 2 2 1 2 2"},
    {L"NeapolitanMajor", "0 1 3 5 7 8 11", "1 2 2 2 1 3 1"},
    {L"Blues", "0 3 5 6 7 10", "3 2 1 1 3 2"},
    {L"Javanese", "0 1 3 5 7 9 10", "1 2 2 2 2 1 2"},
    {L"NeapolitanMinor", "0 1 3 5 7 9 11", "1 2 2 2 2 2 1"},
    {L"Todi", "0 1 3 6 7 8 11", "1 2 3 1 1 3 1"},
    {L"Persian", "0 1 4 5 6 8 11", "1 3 1 1 2 3 1"},
    {L"Oriental", "0 1 4 5 6 9 10", "1 3 1 1 3 1 2"},
    {L"PhrygianMajor", "0 1 4 5 7 8 10", "1 3 1 2 1 2 2"},
    {L"DoubleHarmonic", "0 1 4 5 7 8 11", "1 3 1 2 1 3 1"},
    {L"Marva", "0 1 4 6 7 9 11", "1 3 2 1 2 2 1"},
    {L"Enigmatic", "0 1 4 6 8 10 11", "1 3 2 2 2 1 1"},
    {L"LocrianNatural2nd", "0 2 3 5 6 8 10", "2 1 2 1 2 2 2"},
    {L"NaturalMinor", "0 2 3 5 7 8 10", "2 1 2 2 1 2 2"},
    {L"HarmonicMinor", "0 2 3 5 7 8 11", "2 1 2 2 1 3 1"},
    {L"Dorian", "0 2 3 5 7 9 10", "2 1 2 2 2 1 2"},
    {L"MelodicMinorAsc", "0 2 3 5 7 9 11", "2 1 2 2 2 2 1"},
    {L"MelodicMinorDesc", "0 2 3 5 7 8 10", "2 1 2 2 1 2 2"},
    {L"HungarianGypsy", "0 2 3 6 7 8 10", "2 1 3 1 1 2 2"},
    {L"HungarianMinor", "0 2 3 6 7 8 11", "2 1 3 1 1 3 1"},
    {L"Romanian", "0 2 3 6 7 9 10", "2 1 3 1 2 1 2"},
    {L"LocrianMajor", "0 2 4 5 6 8 10", "2 2 1 1 2 2 2"},
    {L"Hindu", "0 2 4 5 7 8 10", "2 2 1 2 1 2 2"},
    {L"Ethiopian", "0 2 4 5 7 8 11", "2 2 1 2 1 3 1"},
    {L"Mixolydian", "0 2 4 5 7 9 10", "2 2 1 2 2 1 2"},
    {L"Major", "0 2 4 5 7 9 11", "2 2 1 2 2 2 1"},
    {L"MajorBebop", "0 2 4 5 7 8 9 11", "2 2 1 2 1 1 2 1"},
    {L"MinorBebop", "0 2 3 4 5 7 9 10", "2 1 1 1 2 2 1 2"},
    {L"MixolydianAugmented", "0 2 4 5 8 9 10", "2 2 1 3 1 1 2"},
    {L"HarmonicMajor", "0 2 4 5 8 9 11", "2 2 1 3 1 2 1"},
    {L"LydianMinor", "0 2 4 6 7 8 10", "2 2 2 1 1 2 2"},
    {L"LydianDominant", "0 2 4 6 7 9 10", "2 2 2 1 2 1 2"},
    {L"Lydian", "0 2 4 6 7 9 11", "2 2 2 1 2 2 1"},
    {L"LydianAugmented", "0 2 4 6 8 10 11", "2 2 2 2 2 1 1"},
    {L"LydianWholetone", "0 2 4 6 8 10 11", "2 2 2 2 2 1 1"},
    {L"RockNRoll", "0 3 4 5 7 9 10", "3 1 1 2 2 1 2"},
    {L"HungarianMajor", "0 3 4 6 7 9 10", "3 1 2 1 2 1 2"},
    {L"Balinese", "0 1 3 7 8", "1 2 4 1 4"},
    {L"Pelog", "0 1 3 7 10", "1 2 4 3 2"},
    {L"Iwato", "0 1 5 6 10", "1 4 1 4 2"},
    {L"Japanese", "0 1 5 7 8", "1 4 2 1 4"},
    {L"Insen", "0 1 5 7 10", "1 4 2 3 2"},
    {L"Hirajoshi", "0 2 3 7 8", "2 1 4 1 4"},
    {L"PentatonicMajor", "0 2 4 7 9", "2 2 3 2 3"},
    {L"Egyptian", "0 2 5 7 10", "2 3 2 3 2"},
    {L"PentatonicMinor", "0 3 5 7 10", "3 2 2 3 2"},
    {L"Chinese", "0 4 6 7 11", "4 2 1 4 1"},
};

// Reads whitespace-separated integers until the first token that is not a number; an empty string
// yields an empty vector.
std::vector<int> numbers(const char* text) {
    std::istringstream in(text);
    std::vector<int> out;
    int n;
    while (in >> n)
        out.push_back(n);
    return out;
}

// Equal-tempered frequency with note 69 at 440 Hz, so note 81 gives 440·2^(12/12) = 880. It
// computes in double and rounds once to float, and the tests compare the library's values to it
// with exact equality, so the library must produce the very same floats.
float midi(int note) {
    return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
}

// getNotes takes the name by reference and may overwrite it, so the check afterwards requires a
// known name to come back unchanged.
std::vector<float> notesOf(ScaleLibrary& library, const wchar_t* name, int base, int octaves) {
    std::vector<float> out;
    std::wstring scale = name;
    library.getNotes(out, base, octaves, scale);
    EXPECT_EQ(scale, name);
    return out;
}

} // namespace

TEST(ScaleLibrary, EveryRowOfTheTableInOrder) {
    ScaleLibrary library;
    // The default candidate list holds all 60 scales in table order, so row i of the table must be
    // candidate i.
    ASSERT_EQ(library.getCandidates().size(), 60u);
    for (size_t row = 0; row < 60; ++row) {
        const Row& r = table[row];
        SCOPED_TRACE(testing::Message() << "row " << row + 1);
        EXPECT_EQ(library.getCandidates()[row], r.name);
        // findSteps gives a pointer into the library, or null for an unknown name; the assert
        // stops this row before the dereference.
        const std::vector<int>* steps = library.findSteps(r.name);
        ASSERT_NE(steps, nullptr);
        EXPECT_EQ(*steps, numbers(r.steps));

        // One octave from note 60: every semitone of the set, then the octave.
        std::vector<float> expected;
        for (int s : numbers(r.semitones))
            expected.push_back(midi(60 + s));
        // One octave is the scale's own notes plus the root an octave up, so a 7-note scale yields
        // 8 frequencies.
        expected.push_back(midi(72));
        EXPECT_EQ(notesOf(library, r.name, 60, 1), expected);
    }
}

TEST(ScaleLibrary, NoteTableIsEqualTempered) {
    EXPECT_EQ(ScaleLibrary::noteFrequency(69), 440.0f);
    EXPECT_NEAR(ScaleLibrary::noteFrequency(60), 261.63f, 0.01f);
    EXPECT_NEAR(ScaleLibrary::noteFrequency(72), 523.25f, 0.01f);
    // Covers every note of the table; notes outside 0–127 read as 0 Hz.
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(ScaleLibrary::noteFrequency(n), midi(n)) << n;
    EXPECT_EQ(ScaleLibrary::noteFrequency(-1), 0.0f);
    EXPECT_EQ(ScaleLibrary::noteFrequency(128), 0.0f);
}

TEST(ScaleLibrary, ListLengthsAndEnds) {
    ScaleLibrary library;
    const std::vector<float> major1 = notesOf(library, L"Major", 60, 1);
    ASSERT_EQ(major1.size(), 8u);
    const int majorNotes[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(major1[i], midi(majorNotes[i]));
    const std::vector<float> major2 = notesOf(library, L"Major", 60, 2);
    // Two octaves share the middle root, 7 + 7 + 1 = 15 notes, ending at 60 + 24 = 84.
    ASSERT_EQ(major2.size(), 15u);
    EXPECT_EQ(major2.back(), midi(84));

    EXPECT_EQ(notesOf(library, L"Chromatic", 60, 1).size(), 13u);
    // Three notes per octave over two octaves from 50 gives 3·2 + 1 = 7 notes: 50, 54, …, 74.
    const std::vector<float> four = notesOf(library, L"4Semitone", 50, 2);
    ASSERT_EQ(four.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(four[i], midi(50 + 4 * i));
    // Five notes per octave over two octaves gives 5·2 + 1 = 11.
    EXPECT_EQ(notesOf(library, L"PentatonicMajor", 48, 2).size(), 11u);
}

TEST(ScaleLibrary, IdenticalRowsGiveIdenticalLists) {
    ScaleLibrary library;
    // These pairs have equal step lists, so their frequency lists must match exactly.
    EXPECT_EQ(notesOf(library, L"NaturalMinor", 55, 2),
              notesOf(library, L"MelodicMinorDesc", 55, 2));
    EXPECT_EQ(notesOf(library, L"LydianAugmented", 55, 2),
              notesOf(library, L"LydianWholetone", 55, 2));
}

TEST(ScaleLibrary, AppendsWithoutClearing) {
    ScaleLibrary library;
    std::vector<float> out;
    std::wstring name = L"Major";
    // getNotes appends without clearing, so two one-octave calls leave 8 + 8 = 16 values, the
    // second half equal to the first.
    library.getNotes(out, 60, 1, name);
    library.getNotes(out, 60, 1, name);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8),
              std::vector<float>(out.begin() + 8, out.end()));
}

TEST(ScaleLibrary, EmptyNameDrawsACandidate) {
    const std::vector<std::wstring> five = {L"Major", L"Lydian", L"Mixolydian", L"Phrygian",
                                            L"PentatonicMajor"};
    // Each counter value makes the shared generator yield one fixed draw. The test reads the draw
    // getInt(5) would give, rewinds the counter and lets getNotes make that same draw, so the
    // chosen name must be five[expected]. Counters 0, 7, …, 196 cover 29 cases.
    for (int counter = 0; counter < 200; counter += 7) {
        ScaleLibrary library;
        library.setCandidateScales(five);
        Random::getInstance()->setCounter(counter);
        const int expected = Random::getInstance()->getInt(5);
        Random::getInstance()->setCounter(counter);
        std::vector<float> out;
        std::wstring name;
        library.getNotes(out, 48, 2, name);
        EXPECT_EQ(name, five[expected]);
        // The drawn scale must give the same list as asking for it by name.
        EXPECT_EQ(out, notesOf(library, five[expected].c_str(), 48, 2));
    }
}

TEST(ScaleLibrary, ANameInTheMapIsKeptEvenWhenNotACandidate) {
    ScaleLibrary library;
    library.setCandidateScales({L"Major"});
    // Blues is known but not a candidate, and it is still used as given: 6 notes plus the octave
    // make 7.
    EXPECT_EQ(notesOf(library, L"Blues", 60, 1).size(), 7u);
}

TEST(ScaleLibrary, FailuresAppendNothing) {
    ScaleLibrary library;
    std::vector<float> out;

    // No candidates to draw from.
    library.setCandidateScales({});
    std::wstring name = L"NoSuchScale";
    // An unknown name appends nothing and is left as it was.
    library.getNotes(out, 60, 1, name);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(name, L"NoSuchScale");

    // A drawn candidate that names no scale.
    library.setCandidateScales({L"Imaginary"});
    name.clear();
    // The empty name draws "Imaginary", which names no scale, so nothing is appended and the name
    // stays empty instead of taking the drawn candidate.
    library.getNotes(out, 60, 1, name);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(name, L"");

    // A mask without semitone 0 is refused: the name stays unknown.
    const int noRoot[12] = {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // The mask has one entry per semitone; here only semitones 1 and 3 are set.
    library.addScale(L"Rootless", noRoot);
    EXPECT_EQ(library.findSteps(L"Rootless"), nullptr);

    // Notes beyond the table end the list.
    name = L"Major";
    // From 120 Major runs 120, 122, 124, 125, 127. The next note, 129, lies past the table, so the
    // list stops there without its octave.
    library.getNotes(out, 120, 1, name);
    const std::vector<float> high = {midi(120), midi(122), midi(124), midi(125), midi(127)};
    EXPECT_EQ(out, high);
    out.clear();
    // From -3 the very first note lies outside the table, so the list ends before anything is
    // appended, even though later notes of the scale would fall inside it.
    library.getNotes(out, -3, 1, name);
    EXPECT_TRUE(out.empty());
}
