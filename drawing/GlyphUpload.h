#pragma once

#include "drawing/Drawer.h"
#include "drawing/FontRecord.h"

// Puts a glyph that FontAtlas::loadMissingGlyph has just rendered into the
// font's textures, the same way for both drawers: a new atlas picture
// becomes a new texture, the font's current one; otherwise the glyph's
// pixels go into the current texture at its region. Texture 0 is left
// bound. Returns the glyph's image record (no vertex data); the caller still
// owns and frees the pixels.
ImageInfo uploadMissingGlyph(FontRecord& record, const AtlasRegion& region,
                             const unsigned char* pixels, int width, int height, bool newAtlas,
                             float atlasSide, bool linearFiltering);
