#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A glyph's size in whole pixels, as the measuring pass reads it.
struct GlyphMeasure {
    std::int64_t width = 0;
    std::int64_t advance = 0;
    std::int64_t height = 0;
};

// The cells and the side of a font's first atlas picture. Every cell is as
// wide as the widest glyph's advance, so that a row of glyphs could also be
// read as a line of text; but only the bitmaps are copied into the picture,
// so when those advances would make the picture larger than the bitmaps
// need, the cells are sized by the bitmaps alone. The picture's side is a
// power of two that holds ten cells a row and ten rows (the preloaded
// glyphs need at most ten); a glyph whose cell would need a larger picture
// than the largest allowed is left out.
class AtlasSizing {
public:
    // The largest side a picture ever gets: 16384^2 pixels of 4 bytes is the
    // largest power-of-two picture whose byte count an int still holds, and
    // a gigabyte.
    static const int largestSide = 16384;

    // glyphs: the measures of the preloaded glyphs in order; maxSide: the
    // largest texture side the OpenGL context takes.
    AtlasSizing(const std::vector<GlyphMeasure>& glyphs, int maxSide);

    // Whether glyph i goes into the picture.
    bool fits(std::size_t i) const { return i < fitting.size() && fitting[i]; }
    // 0 when no glyph fits.
    int getSide() const { return side; }
    int getCellWidth() const { return cellWidth; }
    int getCellHeight() const { return cellHeight; }

    // The width of the cell a glyph rendered later takes in a picture of
    // the given side, by the same rule: its advance when that fits across
    // the picture, else its bitmap's width; 0 when even a picture of its
    // own could not hold its bitmap.
    static int laterCellWidth(const GlyphMeasure& glyph, int side);

private:
    std::vector<bool> fitting;
    int side = 0;
    int cellWidth = 0;
    int cellHeight = 0;
};
