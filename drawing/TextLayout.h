#pragma once

#include "drawing/GlyphMap.h"

#include <cstddef>
#include <string>
#include <vector>

// One placed glyph, relative to the text's position: y = 0 is the baseline
// of the first line and y grows downwards.
struct GlyphPlacement {
    std::wstring imageName;
    // Left and top edge of the glyph image.
    float x = 0.0f;
    float y = 0.0f;
    // The pen movement the glyph caused: its advance times the scale.
    float width = 0.0f;
    wchar_t codeUnit = 0;
};

// Turns a text into glyph placements for one font: word wrap at spaces
// within a maximum width, line breaks at "\n", and left, centred or right
// alignment of every line. Characters the font has not rendered yet are
// requested through the callback while laying out.
class TextLayout {
public:
    enum Alignment { Left = 0, Centre = 1, Right = 2 };

    class MissingGlyphCallback {
    public:
        virtual ~MissingGlyphCallback();
        // The entry of the new glyph in glyphs, or glyphs.end() when none
        // could be made.
        virtual GlyphMap::iterator onMissingGlyph(wchar_t codeUnit, GlyphMap& glyphs,
                                                  const std::wstring& fontName) = 0;
    };

    TextLayout();

    // Replaces the placements with those of text. Every character but "\n"
    // is placed at most once; one that the font cannot provide is skipped,
    // and the space at which a line wraps is dropped.
    TextLayout& layout(const std::wstring& text, GlyphMap& glyphs, float maxWidth, float scale,
                       int alignment, const std::wstring& fontName, MissingGlyphCallback* callback);

    // Shifts the finished line by its alignment and appends it to the
    // placements.
    void alignLine(std::vector<GlyphPlacement>& line, float maxWidth, float lineWidth,
                   int alignment);

    std::vector<GlyphPlacement> placements;
    // Extra space after every line, in drawing units.
    float lineSpacing = 0.0f;

private:
    // The line being built and the text index of each of its placements,
    // kept between layouts so their storage is reused.
    std::vector<GlyphPlacement> line;
    std::vector<std::size_t> lineSources;
};
