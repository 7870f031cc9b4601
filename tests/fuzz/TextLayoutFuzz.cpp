// TextLayout with any font metrics, widths and texts. The input gives the
// maximum width, the scale, the alignment, the line spacing, a glyph map of
// up to 15 characters, and then the text, one character a byte. Characters
// the map lacks go to a callback that makes a glyph for every third of them.
// The layout must end, place the characters in reading order, at most once
// each, and leave out only spaces and characters without a glyph.
#include "drawing/TextLayout.h"
#include "tests/fuzz/FuzzSupport.h"

#include <map>

namespace {

class Callback : public TextLayout::MissingGlyphCallback {
public:
    GlyphMap::iterator onMissingGlyph(wchar_t codeUnit, GlyphMap& glyphs,
                                      const std::wstring& fontName) override {
        FUZZ_CHECK(glyphs.count(codeUnit) == 0, "a glyph in the map was asked for");
        FUZZ_CHECK(fontName == L"fuzz", "the callback got another font's name");
        ++requests[codeUnit];
        if (codeUnit % 3 != 0)
            return glyphs.end();
        GlyphInfo glyph;
        glyph.regionName = L"fuzz" + std::wstring(1, codeUnit);
        glyph.advance = static_cast<float>(codeUnit % 17);
        glyph.bearingX = 1.0f;
        glyph.bitmapTop = 12.0f;
        glyph.lineHeight = 16.0f;
        return glyphs.emplace(codeUnit, glyph).first;
    }

    std::map<wchar_t, int> requests;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::ByteReader in(data, size);
    const float maxWidth = in.takeFloat();
    const float scale = in.takeFloat();
    // 3 is no alignment the system uses; the layout must still end.
    const int alignment = in.takeByte() % 4;
    TextLayout layout;
    layout.lineSpacing = in.takeFloat();
    GlyphMap glyphs;
    const int glyphCount = in.takeByte() % 16;
    for (int i = 0; i < glyphCount; ++i) {
        const wchar_t c = in.takeByte();
        GlyphInfo glyph;
        glyph.regionName = L"fuzz" + std::wstring(1, c);
        glyph.advance = in.takeFloat();
        glyph.bearingX = in.takeFloat();
        glyph.bitmapTop = in.takeFloat();
        glyph.lineHeight = in.takeFloat();
        glyphs.emplace(c, glyph);
    }
    std::wstring text;
    while (in.remaining() > 0)
        text += static_cast<wchar_t>(in.takeByte());

    Callback callback;
    layout.layout(text, glyphs, maxWidth, scale, alignment, L"fuzz", &callback);

    for (const auto& request : callback.requests) {
        FUZZ_CHECK(request.second == 1 || glyphs.count(request.first) == 0,
                   "a glyph the callback made was asked for again");
    }
    // The placements are the text without its line breaks, in order, less
    // spaces (dropped at a wrap) and characters without a glyph.
    std::size_t next = 0;
    const std::vector<GlyphPlacement>& placements = layout.placements;
    for (wchar_t c : text) {
        if (c == L'\n')
            continue;
        if (next < placements.size() && placements[next].codeUnit == c) {
            const auto glyph = glyphs.find(c);
            FUZZ_CHECK(glyph != glyphs.end(), "a character without a glyph was placed");
            FUZZ_CHECK(placements[next].imageName == glyph->second.regionName,
                       "a placement names another glyph's image");
            ++next;
            continue;
        }
        FUZZ_CHECK(c == L' ' || glyphs.count(c) == 0, "a character with a glyph was left out");
    }
    FUZZ_CHECK(next == placements.size(),
               "placements out of the text's order, or more of them than characters");
    return 0;
}
