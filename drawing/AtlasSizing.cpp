#include "drawing/AtlasSizing.h"

#include <algorithm>
#include <cmath>

namespace {

std::int64_t powerOfTwoAtLeast(std::int64_t n) {
    std::int64_t power = 1;
    while (power < n)
        power *= 2;
    return power;
}

} // namespace

AtlasSizing::AtlasSizing(const std::vector<GlyphMeasure>& glyphs, int maxSide)
    : fitting(glyphs.size(), false) {
    // The largest power of two the context takes, and never above the
    // largest side at all.
    std::int64_t limit = 1;
    while (limit * 2 <= std::min<std::int64_t>(maxSide, largestSide))
        limit *= 2;
    if (maxSide < 1)
        limit = 0;

    // Ten for the 97 preloaded glyphs.
    const std::int64_t cellsAcross =
        static_cast<std::int64_t>(std::sqrt(static_cast<double>(glyphs.size()))) + 1;

    std::int64_t advanceCell = 0;
    std::int64_t bitmapCell = 0;
    std::int64_t height = 0;
    bool any = false;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphMeasure& glyph = glyphs[i];
        const std::int64_t ownCell = std::max<std::int64_t>(glyph.width, 0) + 1;
        const std::int64_t ownHeight = std::max<std::int64_t>(glyph.height, 0) + 1;
        if (cellsAcross * std::max(ownCell, ownHeight) > limit)
            continue;
        fitting[i] = true;
        any = true;
        advanceCell = std::max(advanceCell, std::max(glyph.width, glyph.advance) + 1);
        bitmapCell = std::max(bitmapCell, ownCell);
        // A row is one more than the first glyph taller than the row so
        // far: heights 10 then 11 give rows of 11.
        if (glyph.height > height)
            height = glyph.height + 1;
    }
    if (!any)
        return;

    // Every fitting glyph's cell holds ten across the limit, so this side
    // is within it.
    const std::int64_t bitmapSide = powerOfTwoAtLeast(cellsAcross * std::max(bitmapCell, height));
    const bool advancesFit = cellsAcross * std::max(advanceCell, height) <= bitmapSide;
    side = static_cast<int>(bitmapSide);
    cellWidth = static_cast<int>(advancesFit ? advanceCell : bitmapCell);
    cellHeight = static_cast<int>(height);
}

int AtlasSizing::laterCellWidth(const GlyphMeasure& glyph, int side) {
    const std::int64_t bitmapCell = std::max<std::int64_t>(glyph.width, 0) + 1;
    if (bitmapCell > side || std::max<std::int64_t>(glyph.height, 0) + 1 > side)
        return 0;
    const std::int64_t advanceCell = std::max(glyph.width, glyph.advance) + 1;
    return static_cast<int>(advanceCell <= side ? advanceCell : bitmapCell);
}
