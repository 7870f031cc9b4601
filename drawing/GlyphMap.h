#pragma once

#include <map>
#include <string>

// One rendered glyph of a font, in pixels of the font at its loaded size.
struct GlyphInfo {
    // Name of the glyph's atlas region, which is also its image name: the
    // font's name followed by the character itself.
    std::wstring regionName;
    float width = 0.0f;
    float bearingX = 0.0f;
    float advance = 0.0f;
    // Height of the bitmap's top row above the baseline.
    float bitmapTop = 0.0f;
    float lineHeight = 0.0f;
};

// The glyphs of one font by character (one element of a wide string),
// filled by the font's atlas and read by the text layout.
using GlyphMap = std::map<wchar_t, GlyphInfo>;
