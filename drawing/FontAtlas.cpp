/*
 * Holds the one picture-side limit every font atlas reads; a side of 0 or less falls back to
 * AtlasSizing::largestSide.
 */
#include "drawing/FontAtlas.h"

#include "drawing/AtlasSizing.h"

FontAtlas::Creator::~Creator() = default;
FontAtlas::~FontAtlas() = default;

int FontAtlas::maxPictureSide = AtlasSizing::largestSide;

void FontAtlas::setMaxPictureSide(int side) {
    maxPictureSide = side > 0 ? side : AtlasSizing::largestSide;
}

int FontAtlas::getMaxPictureSide() {
    return maxPictureSide;
}
