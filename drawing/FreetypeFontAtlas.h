#pragma once

#include "drawing/AtlasCursor.h"
#include "drawing/FontAtlas.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// The process's FreeType library. Every atlas holds a reference, so the
// library outlives the faces opened with it whatever order static objects
// are destroyed in.
class FreetypeSingleton {
public:
    static std::shared_ptr<FreetypeSingleton> getInstance();

    FreetypeSingleton();
    ~FreetypeSingleton();
    FreetypeSingleton(const FreetypeSingleton&) = delete;
    FreetypeSingleton& operator=(const FreetypeSingleton&) = delete;

    FT_Library library = nullptr;
};

// A glyph atlas rendered with FreeType: 97 characters when it is made, any
// other on first use. Glyphs are premultiplied white, (v, v, v, v) for
// coverage v, laid out in cells of the largest glyph's size (AtlasSizing).
// A glyph too large for any picture the context takes is left out, logged
// once, and never rendered again.
class FreetypeFontAtlas : public FontAtlas {
public:
    class Creator : public FontAtlas::Creator {
    public:
        std::shared_ptr<FontAtlas> create(const FilePath& fontFile, float size, GlyphMap* glyphs,
                                          const std::wstring& fontName) override;
    };

    // The characters rendered when an atlas is made, in this order.
    static const std::wstring preloadCharacters;

    FreetypeFontAtlas(const FilePath& fontFile, float size, GlyphMap* glyphs,
                      const std::wstring& fontName);
    ~FreetypeFontAtlas() override;
    FreetypeFontAtlas(const FreetypeFontAtlas&) = delete;
    FreetypeFontAtlas& operator=(const FreetypeFontAtlas&) = delete;

    void loadMissingGlyph(wchar_t codeUnit, GlyphMap& glyphs, const AtlasRegion** region,
                          unsigned char** pixels, int* width, int* height,
                          bool* needNewAtlas) override;
    int getAtlasSize() override { return atlasSize; }

    int getCellHeight() const { return cursor.getCellHeight(); }

private:
    // Copies the slot's coverage bitmap into an RGBA buffer of bufferWidth x
    // bufferHeight pixels with its top-left corner at (x, y), clipped.
    void copyBitmap(unsigned char* buffer, int bufferWidth, int bufferHeight, int x, int y) const;
    // Logs the glyph as too large and remembers it.
    void refuse(wchar_t character);
    AtlasRegion makeRegion(wchar_t character, float x, float y) const;
    GlyphInfo makeGlyphInfo(wchar_t character) const;
    void mirrorRegions();

    std::shared_ptr<FreetypeSingleton> freetype;
    std::wstring textureName;

    std::wstring fontName;
    FT_Face face = nullptr;
    int atlasSize = 0;
    // The cell height and the place of the next glyph.
    AtlasCursor cursor;
    // The first picture, handed over to the drawer through
    // TextureAtlas::data, which frees it after the upload; not freed here.
    unsigned char* picture = nullptr;
    int pictureBytes = 0;
    // One region per glyph in the order the glyphs were added; the
    // TextureAtlas fields point into it.
    std::vector<AtlasRegion> glyphRegions;
    // Glyphs left out for their size; asking for them again costs nothing.
    std::set<wchar_t> refusedGlyphs;
};

extern FreetypeFontAtlas::Creator freetypeFontAtlasCreator;
