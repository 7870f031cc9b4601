#pragma once

#include "drawing/Drawer.h"
#include "drawing/GlyphMap.h"
#include "helper/FilePath.h"

#include <memory>
#include <string>

// The glyph atlas of one font: a square RGBA picture whose regions are the
// glyphs. Construction leaves the picture and the regions empty.
class FontAtlas : public TextureAtlas {
public:
    class Creator {
    public:
        virtual ~Creator();
        // Renders the atlas of the font file at size points and fills glyphs.
        // A font that cannot be opened gives an atlas with no picture and
        // leaves glyphs empty.
        virtual std::shared_ptr<FontAtlas> create(const FilePath& fontFile, float size,
                                                  GlyphMap* glyphs,
                                                  const std::wstring& fontName) = 0;
    };

    ~FontAtlas() override;

    // Renders one more glyph and adds it to glyphs. Results: the glyph's
    // region (valid until the next glyph is added), a new[] RGBA buffer that
    // the caller frees, its size, and whether a new picture was started (the
    // buffer then is a whole picture with the glyph at its top-left corner;
    // otherwise it holds the glyph alone). A character that cannot be loaded
    // gives no region, no buffer and size 0, and adds nothing.
    virtual void loadMissingGlyph(wchar_t codeUnit, GlyphMap& glyphs, const AtlasRegion** region,
                                  unsigned char** pixels, int* width, int* height,
                                  bool* needNewAtlas) = 0;
    // Side of the square picture in pixels.
    virtual int getAtlasSize() = 0;

    // The largest texture side of the OpenGL context (GL_MAX_TEXTURE_SIZE),
    // which each drawer sets once it has its context; no picture is made
    // larger. A side of 0 or less, or none set, stands for 16384.
    static void setMaxPictureSide(int side);
    static int getMaxPictureSide();

private:
    static int maxPictureSide;
};
