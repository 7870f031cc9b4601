#include "drawing/TextLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Every glyph 10 wide (advance), bearing 1, top 8 above the baseline, lines
// 12 high; 'W' is 30 wide.
GlyphInfo glyphFor(wchar_t c) {
    GlyphInfo info;
    info.regionName = std::wstring(L"F") + c;
    info.advance = c == L'W' ? 30.0f : 10.0f;
    info.width = info.advance - 2.0f;
    info.bearingX = 1.0f;
    info.bitmapTop = 8.0f;
    info.lineHeight = 12.0f;
    return info;
}

GlyphMap glyphsFor(const std::wstring& characters) {
    GlyphMap glyphs;
    for (wchar_t c : characters)
        glyphs.emplace(c, glyphFor(c));
    return glyphs;
}

// Renders the characters it is allowed to, once each, and fails the rest.
class FakeAtlas : public TextLayout::MissingGlyphCallback {
public:
    explicit FakeAtlas(std::wstring renderable) : renderable(std::move(renderable)) {}

    GlyphMap::iterator onMissingGlyph(wchar_t c, GlyphMap& glyphs,
                                      const std::wstring& fontName) override {
        ++requests[c];
        EXPECT_EQ(fontName, L"Font");
        if (renderable.find(c) == std::wstring::npos)
            return glyphs.end();
        return glyphs.emplace(c, glyphFor(c)).first;
    }

    std::wstring renderable;
    std::map<wchar_t, int> requests;
};

std::wstring placedText(const TextLayout& layout) {
    std::wstring text;
    for (const GlyphPlacement& p : layout.placements)
        text += p.codeUnit;
    return text;
}

// Lines by baseline, as text.
std::vector<std::wstring> lines(const TextLayout& layout) {
    std::map<float, std::wstring> byRow;
    for (const GlyphPlacement& p : layout.placements)
        byRow[p.y] += p.codeUnit;
    std::vector<std::wstring> result;
    for (auto& row : byRow)
        result.push_back(row.second);
    return result;
}

TEST(TextLayout, LineBreaksPlaceLinesByTheLowestGlyphsHeight) {
    GlyphMap glyphs = glyphsFor(L"abcd");
    glyphs[L'a'].lineHeight = 20.0f; // the map's first entry decides
    TextLayout layout;
    layout.lineSpacing = 3.0f;
    layout.layout(L"ab\ncd\n", glyphs, 1000.0f, 2.0f, TextLayout::Left, L"Font", nullptr);
    ASSERT_EQ(placedText(layout), L"abcd");
    const auto& p = layout.placements;
    EXPECT_FLOAT_EQ(p[0].x, 2.0f); // bearing x scale
    EXPECT_FLOAT_EQ(p[0].y, -16.0f);
    EXPECT_FLOAT_EQ(p[1].x, 22.0f);
    EXPECT_FLOAT_EQ(p[1].width, 20.0f);
    EXPECT_FLOAT_EQ(p[2].x, 2.0f);
    EXPECT_FLOAT_EQ(p[2].y - p[0].y, 20.0f * 2.0f + 3.0f);
    EXPECT_EQ(p[3].imageName, L"Fd");
}

TEST(TextLayout, AlignmentShiftsEachLine) {
    GlyphMap glyphs = glyphsFor(L"abcdef ");
    struct Case {
        int alignment;
        float shift;
    };
    for (const Case& c : {Case{TextLayout::Left, 0.0f}, Case{TextLayout::Centre, 20.0f},
                          Case{TextLayout::Right, 40.0f}, Case{7, 0.0f}}) {
        TextLayout layout;
        layout.layout(L"abcdef", glyphs, 100.0f, 1.0f, c.alignment, L"Font", nullptr);
        ASSERT_EQ(layout.placements.size(), 6u);
        EXPECT_FLOAT_EQ(layout.placements[0].x, 1.0f + c.shift) << c.alignment;
    }
    // A trailing space before "\n" counts in the line's width.
    TextLayout layout;
    layout.layout(L"ab \n", glyphs, 100.0f, 1.0f, TextLayout::Centre, L"Font", nullptr);
    EXPECT_FLOAT_EQ(layout.placements[0].x, 1.0f + (100.0f - 30.0f) * 0.5f);
}

TEST(TextLayout, WrapsAtSpacesAndInsideLongWords) {
    GlyphMap glyphs = glyphsFor(L"abcdefghij ");
    struct Case {
        const wchar_t* text;
        float maxWidth;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        // "abc d" fits in 55, "abc de" does not: the whole word moves.
        {L"abc def", 55.0f, {L"abc", L"def"}},
        // No space: broken one glyph before the first that does not fit.
        {L"abcdef", 45.0f, {L"abc", L"def"}},
        // Every line wraps at its last space.
        {L"ab cd efg", 45.0f, {L"ab", L"cd", L"efg"}},
        {L"abcdefghij", 1000.0f, {L"abcdefghij"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        TextLayout layout;
        layout.layout(c.text, glyphs, c.maxWidth, 1.0f, TextLayout::Left, L"Font", nullptr);
        EXPECT_EQ(lines(layout), c.lines);
        // Each line starts at the bearing: the dropped space leaves no gap.
        for (const GlyphPlacement& p : layout.placements)
            EXPECT_LE(p.x - 1.0f + p.width, c.maxWidth);
    }
}

TEST(TextLayout, MissingGlyphsAreRequestedOnceAndSkippedWhenUnavailable) {
    GlyphMap glyphs = glyphsFor(L"abcdef ");
    FakeAtlas atlas(L"\u00e9");
    TextLayout layout;
    // 'é' is rendered on first use; '?' cannot be and is left out each time
    // it is met. The wrap lays the second 'é' out again without asking.
    layout.layout(L"ab?c\u00e9\u00e9d ?ef\u00e9", glyphs, 45.0f, 1.0f, TextLayout::Left, L"Font",
                  &atlas);
    EXPECT_EQ(atlas.requests[L'\u00e9'], 1);
    EXPECT_EQ(atlas.requests[L'?'], 3);
    EXPECT_EQ(lines(layout), (std::vector<std::wstring>{L"abc", L"\u00e9\u00e9d", L"ef\u00e9"}));

    TextLayout again;
    again.layout(L"\u00e9", glyphs, 45.0f, 1.0f, TextLayout::Left, L"Font", &atlas);
    EXPECT_EQ(atlas.requests[L'\u00e9'], 1);
}

// However narrow the line, the layout ends and places every character that
// has a glyph exactly once (only the spaces at wraps are dropped).
TEST(TextLayout, NarrowLinesAlwaysEndWithEveryCharacterPlacedOnce) {
    GlyphMap glyphs = glyphsFor(L"abcdefW ");
    const float widths[] = {-1.0f, 0.0f, 5.0f, 10.0f, 15.0f, 25.0f};
    const wchar_t* texts[] = {L"abcdef", L"aWbWc", L"WWW", L"a b c", L" abc", L"ab\n\ncd"};
    for (float maxWidth : widths) {
        for (const wchar_t* text : texts) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(text)) + " in " +
                         std::to_string(maxWidth));
            TextLayout layout;
            layout.layout(text, glyphs, maxWidth, 1.0f, TextLayout::Left, L"Font", nullptr);
            std::wstring expected;
            for (const wchar_t* c = text; *c != 0; ++c)
                if (*c != L'\n' && *c != L' ')
                    expected += *c;
            std::wstring placed;
            for (wchar_t c : placedText(layout))
                if (c != L' ')
                    placed += c;
            EXPECT_EQ(placed, expected);
        }
    }
    // A glyph too wide for the line stands on a line of its own.
    TextLayout layout;
    layout.layout(L"aWb", glyphs, 15.0f, 1.0f, TextLayout::Left, L"Font", nullptr);
    EXPECT_EQ(lines(layout), (std::vector<std::wstring>{L"a", L"W", L"b"}));
}

TEST(TextLayout, LineBreaksNeedNoGlyphs) {
    GlyphMap empty;
    TextLayout layout;
    layout.layout(L"\n\nx\n", empty, 100.0f, 1.0f, TextLayout::Left, L"Font", nullptr);
    EXPECT_TRUE(layout.placements.empty());
    layout.layout(L"", empty, 100.0f, 1.0f, TextLayout::Centre, L"Font", nullptr);
    EXPECT_TRUE(layout.placements.empty());

    FakeAtlas atlas(L"x");
    layout.layout(L"\nx\nx", empty, 100.0f, 1.0f, TextLayout::Left, L"Font", &atlas);
    ASSERT_EQ(layout.placements.size(), 2u);
    EXPECT_EQ(atlas.requests[L'\n'], 0);
    // The first break came before any glyph existed; the second uses x's.
    EXPECT_FLOAT_EQ(layout.placements[1].y - layout.placements[0].y, 12.0f);
}

} // namespace
