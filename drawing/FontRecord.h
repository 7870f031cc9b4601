#pragma once

#include "drawing/FontAtlas.h"
#include "drawing/GlyphMap.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

// A drawer's record of one loaded font.
struct FontRecord {
    GlyphMap glyphs;
    // Kept alive for the glyphs that are rendered later.
    std::shared_ptr<FontAtlas> atlas;
    // The newest atlas picture: missing glyphs go into it until it is full.
    std::uint32_t currentTexture = 0;
    // Every atlas picture of the font, oldest first.
    std::vector<std::uint32_t> textures;
    // Characters the atlas could not render: text that keeps using them is
    // laid out every frame, and asks for each of them once only.
    std::set<wchar_t> unavailableGlyphs;
};
