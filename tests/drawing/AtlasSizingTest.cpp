#include "drawing/AtlasSizing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 97 glyphs like a font's preload set: 96 ordinary ones and one odd one.
std::vector<GlyphMeasure> preloadSet(const GlyphMeasure& ordinary, const GlyphMeasure& odd) {
    std::vector<GlyphMeasure> glyphs(96, ordinary);
    glyphs.insert(glyphs.begin() + 40, odd);
    return glyphs;
}

GlyphMeasure glyph(std::int64_t width, std::int64_t advance, std::int64_t height) {
    GlyphMeasure measure;
    measure.width = width;
    measure.advance = advance;
    measure.height = height;
    return measure;
}

struct SizingCase {
    const char* what;
    GlyphMeasure ordinary;
    GlyphMeasure odd;
    int maxSide;
    int side;
    int cellWidth;
    int cellHeight;
    bool oddFits;
};

TEST(AtlasSizing, CellsAndSideFollowTheGlyphsWithinTheLargestSide) {
    const SizingCase cases[] = {
        // Ten cells of the largest cell, up to a power of two.
        {"largest cell 50", glyph(30, 40, 20), glyph(49, 49, 20), 16384, 512, 50, 21, true},
        {"largest cell 100", glyph(30, 40, 20), glyph(99, 99, 20), 16384, 1024, 100, 21, true},
        {"largest cell 103", glyph(30, 40, 20), glyph(102, 102, 20), 16384, 2048, 103, 21, true},
        {"a tall cell", glyph(30, 40, 20), glyph(10, 12, 120), 16384, 2048, 41, 121, true},
        // An advance that leaves the side as the bitmaps need it keeps the
        // cells as wide as the advance.
        {"advance within the side", glyph(60, 62, 74), glyph(33, 72, 50), 16384, 1024, 73, 75,
         true},
        // An advance far beyond the ink: the bitmaps size the cells.
        {"advance of 65535 units", glyph(30, 40, 51), glyph(33, 4719, 51), 16384, 1024, 34, 52,
         true},
        {"advance of 8.5 em", glyph(80, 90, 135), glyph(87, 1632, 135), 16384, 2048, 88, 136, true},
        {"an advance beyond any int", glyph(30, 40, 51), glyph(33, std::int64_t(1) << 40, 51),
         16384, 1024, 34, 52, true},
        // A bitmap wider or taller than a tenth of the largest side stays
        // out, and the others are sized without it.
        {"a bitmap too wide", glyph(30, 40, 51), glyph(2000, 2000, 51), 16384, 1024, 41, 52, false},
        {"a bitmap too tall", glyph(30, 40, 51), glyph(20, 20, 1700), 16384, 1024, 41, 52, false},
        // The context's side, down to a power of two; never above 16384.
        {"the context's side", glyph(30, 40, 40), glyph(60, 60, 40), 512, 512, 41, 41, false},
        {"a side not a power of two", glyph(30, 40, 40), glyph(60, 60, 40), 1000, 512, 41, 41,
         false},
        {"a context beyond 16384", glyph(30, 40, 51), glyph(2000, 2000, 51), 32768, 1024, 41, 52,
         false},
        {"just fits", glyph(30, 40, 51), glyph(1637, 1637, 51), 16384, 16384, 1638, 52, true},
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const AtlasSizing sizing(preloadSet(c.ordinary, c.odd), c.maxSide);
        EXPECT_EQ(sizing.getSide(), c.side);
        EXPECT_EQ(sizing.getCellWidth(), c.cellWidth);
        EXPECT_EQ(sizing.getCellHeight(), c.cellHeight);
        EXPECT_EQ(sizing.fits(40), c.oddFits);
        EXPECT_TRUE(sizing.fits(0));
        EXPECT_TRUE(sizing.fits(96));
        EXPECT_FALSE(sizing.fits(97));
        // Ten cells a row and ten rows always fit.
        EXPECT_LE(10 * sizing.getCellWidth(), sizing.getSide());
        EXPECT_LE(10 * sizing.getCellHeight(), sizing.getSide());
    }
}

TEST(AtlasSizing, RowsAreOneAboveTheFirstGlyphTallerThanTheRow) {
    // Heights 10 then 11 give rows of 11; 11 then 10 give 12.
    EXPECT_EQ(AtlasSizing({glyph(5, 5, 10), glyph(5, 5, 11)}, 16384).getCellHeight(), 11);
    EXPECT_EQ(AtlasSizing({glyph(5, 5, 11), glyph(5, 5, 10)}, 16384).getCellHeight(), 12);
}

TEST(AtlasSizing, NoGlyphThatFitsGivesNoPicture) {
    const AtlasSizing sizing(preloadSet(glyph(30, 40, 51), glyph(30, 40, 51)), 256);
    EXPECT_EQ(sizing.getSide(), 0);
    EXPECT_FALSE(sizing.fits(0));
    EXPECT_EQ(AtlasSizing({}, 16384).getSide(), 0);
}

TEST(AtlasSizing, GlyphsRenderedLaterTakeTheirAdvanceWhenItFitsTheSide) {
    struct Case {
        GlyphMeasure glyph;
        int cellWidth;
    } cases[] = {
        {glyph(30, 40, 50), 41},
        {glyph(40, 30, 50), 41},
        // Wider than the picture: the bitmap alone.
        {glyph(33, 4719, 50), 34},
        {glyph(33, 1023, 50), 1024},
        {glyph(33, 1024, 50), 34},
        // A bitmap that not even a picture of its own holds.
        {glyph(1023, 1023, 50), 1024},
        {glyph(1024, 1024, 50), 0},
        {glyph(30, 40, 1024), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtlasSizing::laterCellWidth(c.glyph, 1024), c.cellWidth)
            << c.glyph.width << " " << c.glyph.advance << " " << c.glyph.height;
}

} // namespace
