#pragma once

#include "drawing/Drawer.h"

// The game's sprite sheet, built into the program, and its named regions.
// The atlas points at the embedded picture and the static table; it owns
// neither.
class MainAtlas : public TextureAtlas {
public:
    MainAtlas();
};

constexpr int mainAtlasRegionCount = 20;

// The regions in the order of the sheet's table; each is an image of the
// region's name once the atlas is loaded.
extern AtlasRegion mainAtlasRegions[mainAtlasRegionCount];

// The embedded PNG (generated at build time from src/data/MainAtlas.png).
extern const unsigned char mainAtlasPng[];
extern const int mainAtlasPngSize;
