/*
 * Checks the embedded sprite sheet and its region table against each other. The table's fractions
 * must map to whole pixels of a 512 by 2048 picture, and the regions must be distinct and must not
 * overlap. No visible texel may lie outside them, and each sprite must keep a clear border and
 * have the expected colouring. The load list must hold the two fonts and this atlas. The picture
 * is decoded once from the embedded bytes and shared by every test through sheet(). pixelRect
 * turns a region into pixel bounds, which measure then scans.
 */
#include "src/MainAtlas.h"
#include "application/LoadList.h"
#include "tests/common/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <stb/stb_image.h>
#include <string>

namespace {

struct Pixels {
    int width = 0;
    int height = 0;
    unsigned char* rgba = nullptr;

    Pixels() {
        int channels = 0;
        // Asking for four channels lets at() step four bytes per pixel whatever the PNG stores.
        // rgba stays null if decoding fails, and the sheet test asserts against that.
        rgba = stbi_load_from_memory(mainAtlasPng, mainAtlasPngSize, &width, &height, &channels, 4);
    }
    ~Pixels() { stbi_image_free(rgba); }

    const unsigned char* at(int x, int y) const { return rgba + (y * width + x) * 4; }
};

const Pixels& sheet() {
    // This function-local static is decoded on first use and shared by all tests in the process.
    static Pixels pixels;
    return pixels;
}

struct PixelRect {
    int x, y, w, h;
};

PixelRect pixelRect(const AtlasRegion& region) {
    // The casts truncate rather than round, so a fraction that is not a whole number of pixels
    // silently loses a pixel. The exact-fraction test catches that. For example, 498/512 times 512
    // gives x 498.
    return {static_cast<int>(region.x * 512.0f), static_cast<int>(region.y * 2048.0f),
            static_cast<int>(region.width * 512.0f), static_cast<int>(region.height * 2048.0f)};
}

struct RegionStats {
    int visible = 0;         // pixels with alpha above 0
    int touchingMargin = 0;  // visible pixels within the margin of the edge
    double lightness = 0.0;  // mean of max(r, g, b) over opaque pixels
    double saturation = 0.0; // mean of max - min over opaque pixels
    int opaque = 0;          // pixels with alpha 255
    int colouredVisible = 0; // visible pixels whose colour is not pure black
};

RegionStats measure(const PixelRect& r, int margin) {
    RegionStats stats;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            const unsigned char* p = sheet().at(x, y);
            // Fully transparent pixels count neither as visible nor toward the margin.
            if (p[3] == 0)
                continue;
            ++stats.visible;
            // With margin 2 on a region 20 wide starting at x 100, columns 100, 101, 118 and 119
            // lie in the margin.
            if (x < r.x + margin || y < r.y + margin || x >= r.x + r.w - margin ||
                y >= r.y + r.h - margin)
                ++stats.touchingMargin;
            if (p[0] != 0 || p[1] != 0 || p[2] != 0)
                ++stats.colouredVisible;
            if (p[3] == 255) {
                int hi = std::max({p[0], p[1], p[2]});
                int lo = std::min({p[0], p[1], p[2]});
                stats.lightness += hi / 255.0;
                stats.saturation += (hi - lo) / 255.0;
                ++stats.opaque;
            }
        }
    }
    // Only opaque pixels enter the means. A region with none leaves lightness and saturation at 0.
    if (stats.opaque > 0) {
        stats.lightness /= stats.opaque;
        stats.saturation /= stats.opaque;
    }
    return stats;
}

bool isOneOf(const std::wstring& name, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* n : names) {
        if (name == n)
            return true;
    }
    return false;
}

} // namespace

TEST(MainAtlas, PointsAtTheEmbeddedSheetAndItsTable) {
    MainAtlas atlas;
    EXPECT_EQ(atlas.data, mainAtlasPng);
    EXPECT_EQ(atlas.regionCount, 20);
    // Pointer equality shows the atlas refers to the embedded arrays themselves.
    EXPECT_EQ(atlas.regions, mainAtlasRegions);
    // The embedded bytes are the committed file, byte for byte.
    const char* source = std::getenv("SELVAR_SOURCE_DIR");
    // The committed file is found through SELVAR_SOURCE_DIR, which the test run must set.
    ASSERT_NE(source, nullptr);
    std::string file = TestFiles::readBytes(std::string(source) + "/src/data/MainAtlas.png");
    ASSERT_EQ(atlas.dataSize, static_cast<int>(file.size()));
    EXPECT_EQ(file, std::string(reinterpret_cast<const char*>(mainAtlasPng), file.size()));
}

TEST(MainAtlas, RegionTableHoldsExactFractions) {
    EXPECT_EQ(mainAtlasRegions[0].name, L"StarFlash");
    EXPECT_EQ(mainAtlasRegions[19].name, L"Particle");
    // "Particle" covers u 498/512 to 510/512 and v 0 to 20/2048.
    const AtlasRegion& particle = mainAtlasRegions[19];
    EXPECT_EQ(particle.x, 498.0f / 512.0f);
    EXPECT_EQ(particle.x + particle.width, 510.0f / 512.0f);
    EXPECT_EQ(particle.y, 0.0f);
    EXPECT_EQ(particle.height, 20.0f / 2048.0f);
    std::set<std::wstring> names;
    for (const AtlasRegion& region : mainAtlasRegions) {
        EXPECT_EQ(region.textureName, L"MainAtlas");
        names.insert(region.name);
        PixelRect r = pixelRect(region);
        // Round trip: every fraction is exact.
        EXPECT_EQ(r.x / 512.0f, region.x);
        EXPECT_EQ(r.h / 2048.0f, region.height);
        EXPECT_LE(r.x + r.w, 512);
        // Every region ends by row 1126, well inside the 2048 rows of the sheet.
        EXPECT_LE(r.y + r.h, 1126);
    }
    // Twenty distinct names for the twenty entries means no name is repeated.
    EXPECT_EQ(names.size(), 20u);
}

TEST(MainAtlas, RegionsDoNotOverlap) {
    for (int i = 0; i < mainAtlasRegionCount; ++i) {
        for (int j = i + 1; j < mainAtlasRegionCount; ++j) {
            PixelRect a = pixelRect(mainAtlasRegions[i]);
            PixelRect b = pixelRect(mainAtlasRegions[j]);
            // Two rectangles are apart when one ends at or before the other begins on either axis.
            // Shared edges count as apart.
            bool apart =
                a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    }
}

TEST(MainAtlas, SheetIsA512By2048PictureWithSpritesOnlyInTheirRegions) {
    ASSERT_NE(sheet().rgba, nullptr);
    ASSERT_EQ(sheet().width, 512);
    ASSERT_EQ(sheet().height, 2048);
    // Nothing outside the regions, so filtering at a region's edge only
    // ever meets transparent texels.
    std::vector<bool> inside(512 * 2048, false);
    // Marks one flag per texel, indexed y * 512 + x, for the union of all regions.
    for (const AtlasRegion& region : mainAtlasRegions) {
        PixelRect r = pixelRect(region);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                inside[y * 512 + x] = true;
    }
    int stray = 0;
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 512; ++x)
            if (!inside[y * 512 + x] && sheet().at(x, y)[3] != 0)
                ++stray;
    EXPECT_EQ(stray, 0);
}

TEST(MainAtlas, EverySpriteKeepsAClearMarginAndHasTheDescribedLook) {
    for (const AtlasRegion& region : mainAtlasRegions) {
        SCOPED_TRACE(std::string(region.name.begin(), region.name.end()));
        PixelRect r = pixelRect(region);
        // The shard is only 12 pixels wide: one clear pixel around it.
        int margin = region.name == L"Particle" ? 1 : 2;
        RegionStats stats = measure(r, margin);
        // At least one pixel in fifty must be visible, so an empty region fails.
        EXPECT_GT(stats.visible, r.w * r.h / 50);
        EXPECT_EQ(stats.touchingMargin, 0);
        // PlusOne still gets the visibility and margin checks but no colour check.
        if (isOneOf(region.name, {L"BlueBack", L"GreenBack", L"RedBack"})) {
            // Silhouettes: pure black, only alpha varies.
            EXPECT_EQ(stats.colouredVisible, 0);
        } else if (isOneOf(region.name, {L"BlueFront", L"GreenFront", L"RedFront"})) {
            // Fronts must be clearly coloured: the mean of max minus min over their opaque pixels
            // must exceed 0.3.
            EXPECT_GT(stats.saturation, 0.3);
        } else if (region.name != L"PlusOne") {
            // Creatures and effects: light greys and white, so a tint shows.
            EXPECT_GT(stats.lightness, 0.6);
            EXPECT_LT(stats.saturation, 0.05);
        }
    }
}

// The resource list holds two sizes of the same font file beside the executable, one atlas, and no
// other assets.
TEST(GameResources, TwoFontsAndTheSpriteSheet) {
    LoadList list;
    ASSERT_EQ(list.fonts.size(), 2u);
    EXPECT_EQ(list.fonts[0]->name, L"BigFont");
    EXPECT_EQ(list.fonts[0]->size, 72.0f);
    EXPECT_EQ(list.fonts[1]->name, L"HugeFont");
    EXPECT_EQ(list.fonts[1]->size, 192.0f);
    FilePath expected = FilePath::getExecutableFolder().join(L"fonts").join(L"Prociono.ttf");
    for (const auto& font : list.fonts) {
        EXPECT_EQ(font->file, expected);
        // Only the base name reaches the drawer's font lookup.
        EXPECT_EQ(font->file.getBaseName(), L"Prociono");
    }
    ASSERT_EQ(list.textureAtlases.size(), 1u);
    // dynamic_pointer_cast yields null unless the entry really is a MainAtlas.
    EXPECT_NE(std::dynamic_pointer_cast<MainAtlas>(list.textureAtlases[0]), nullptr);
    EXPECT_TRUE(list.images.empty());
    EXPECT_TRUE(list.imageFolders.empty());
    EXPECT_TRUE(list.shaderSources.empty());
    EXPECT_TRUE(list.soundFiles.empty());
    EXPECT_TRUE(list.soundFolders.empty());
}
