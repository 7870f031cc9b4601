#include "drawing/TextLayout.h"

TextLayout::MissingGlyphCallback::~MissingGlyphCallback() = default;

TextLayout::TextLayout() = default;

TextLayout& TextLayout::layout(const std::wstring& text, GlyphMap& glyphs, float maxWidth,
                               float scale, int alignment, const std::wstring& fontName,
                               MissingGlyphCallback* callback) {
    placements.clear();
    line.clear();
    lineSources.clear();
    float penX = 0.0f;
    float baseline = 0.0f;

    auto breakLine = [&](float lineHeight) {
        alignLine(line, maxWidth, penX, alignment);
        line.clear();
        lineSources.clear();
        penX = 0.0f;
        baseline += lineHeight * scale + lineSpacing;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c == L'\n') {
            // The line height of the font's lowest character; an empty map
            // has none to give.
            breakLine(glyphs.empty() ? 0.0f : glyphs.begin()->second.lineHeight);
            ++i;
            continue;
        }
        GlyphMap::iterator found = glyphs.find(c);
        if (found == glyphs.end() && callback != nullptr)
            found = callback->onMissingGlyph(c, glyphs, fontName);
        if (found == glyphs.end()) {
            // No metrics for this character: it is left out.
            ++i;
            continue;
        }
        const GlyphInfo& glyph = found->second;
        const float advance = glyph.advance * scale;

        // A glyph that does not fit wraps, unless the line is empty: a glyph
        // wider than the whole line then stands on a line of its own.
        if (penX + advance > maxWidth && !line.empty()) {
            std::size_t space = line.size();
            for (std::size_t k = line.size(); k-- > 0;) {
                if (line[k].codeUnit == L' ') {
                    space = k;
                    break;
                }
            }
            if (space < line.size()) {
                // Move the word after the last space to the next line; the
                // space itself is dropped.
                for (std::size_t k = space; k < line.size(); ++k)
                    penX -= line[k].width;
                i = lineSources[space] + 1;
                line.resize(space);
                lineSources.resize(space);
            } else if (line.size() > 1) {
                // No space: break the word before its last glyph that fits,
                // which is laid out again as the first of the next line.
                penX -= line.back().width;
                i = lineSources.back();
                line.pop_back();
                lineSources.pop_back();
            }
            // A single glyph stays where it is and the current character
            // begins the next line, so every line holds at least one glyph
            // and the layout always moves on.
            breakLine(glyph.lineHeight);
            continue;
        }

        GlyphPlacement placement;
        placement.imageName = glyph.regionName;
        placement.x = penX + glyph.bearingX * scale;
        placement.y = baseline - glyph.bitmapTop * scale;
        placement.width = advance;
        placement.codeUnit = c;
        line.push_back(std::move(placement));
        lineSources.push_back(i);
        penX += advance;
        ++i;
    }
    if (!line.empty())
        alignLine(line, maxWidth, penX, alignment);
    line.clear();
    lineSources.clear();
    return *this;
}

void TextLayout::alignLine(std::vector<GlyphPlacement>& lineToAlign, float maxWidth,
                           float lineWidth, int alignment) {
    float offset = 0.0f;
    if (alignment == Centre)
        offset = (maxWidth - lineWidth) * 0.5f;
    else if (alignment == Right)
        offset = maxWidth - lineWidth;
    for (GlyphPlacement& placement : lineToAlign) {
        placement.x += offset;
        placements.push_back(std::move(placement));
    }
}
