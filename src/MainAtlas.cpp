#include "src/MainAtlas.h"

namespace {

const float sheetWidth = 512.0f;
const float sheetHeight = 2048.0f;

// A region of the sheet from its pixel rectangle; every fraction of a
// 512 x 2048 sheet is exact in a float.
AtlasRegion region(const wchar_t* name, float x, float y, float width, float height) {
    AtlasRegion r;
    r.name = name;
    r.textureName = L"MainAtlas";
    r.x = x / sheetWidth;
    r.y = y / sheetHeight;
    r.width = width / sheetWidth;
    r.height = height / sheetHeight;
    return r;
}

} // namespace

AtlasRegion mainAtlasRegions[mainAtlasRegionCount] = {
    region(L"StarFlash", 0, 0, 384, 384),       region(L"ClockBack", 0, 385, 198, 198),
    region(L"ClockHand", 199, 385, 198, 198),   region(L"SwingFront", 0, 584, 198, 225),
    region(L"SwingSeat", 199, 584, 198, 225),   region(L"SwingBack", 0, 810, 198, 225),
    region(L"TriangleThing", 385, 0, 112, 112), region(L"BlueFront", 398, 385, 90, 90),
    region(L"GreenBack", 398, 584, 90, 90),     region(L"GreenFront", 199, 810, 90, 90),
    region(L"BlueBack", 290, 810, 90, 90),      region(L"RedBack", 381, 810, 90, 90),
    region(L"RedFront", 0, 1036, 90, 90),       region(L"Hexagon", 91, 1036, 80, 80),
    region(L"PlusOne", 172, 1036, 71, 42),      region(L"Squidge", 244, 1036, 70, 70),
    region(L"Square", 315, 1036, 64, 64),       region(L"Entity", 380, 1036, 56, 56),
    region(L"Cloud", 437, 1036, 56, 44),        region(L"Particle", 498, 0, 12, 20),
};

MainAtlas::MainAtlas() {
    // The loaders only read the picture; the field is not const because
    // glyph atlases hand the drawer pixels they own.
    data = const_cast<unsigned char*>(mainAtlasPng);
    dataSize = mainAtlasPngSize;
    regionCount = mainAtlasRegionCount;
    regions = mainAtlasRegions;
}
