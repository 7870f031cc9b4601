#include "drawing/FontFileFinder.h"
#include "drawing/FreetypeFontAtlas.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

FilePath prociono() {
    return FontFileFinder::find(L"Prociono");
}

struct AtlasDeleter {
    void operator()(FreetypeFontAtlas* atlas) const {
        // The picture is the receiver's once made.
        delete[] atlas->data;
        delete atlas;
    }
};
using AtlasPointer = std::unique_ptr<FreetypeFontAtlas, AtlasDeleter>;

void expectInsidePicture(const AtlasRegion& region) {
    EXPECT_GE(region.x, 0.0f) << region.name.size();
    EXPECT_GE(region.y, 0.0f);
    EXPECT_LE(region.x + region.width, 1.0f);
    EXPECT_LE(region.y + region.height, 1.0f);
}

TEST(FontFileFinder, FindsTheSystemFontByName) {
    const FilePath found = prociono();
    ASSERT_FALSE(found.isEmpty()) << "fonts-prociono is not installed";
    EXPECT_EQ(found.getFileName(), L"Prociono.otf");
    EXPECT_TRUE(found.isFile());
    EXPECT_TRUE(FontFileFinder::find(L"NoSuchFontAnywhere").isEmpty());
}

TEST(FontFileFinder, LooksInTheFontsFolderBesideTheProgramTtfFirst) {
    const FilePath fonts = FilePath::getExecutableFolder().join(L"fonts");
    const bool made = !fonts.exists();
    if (made) {
        ASSERT_TRUE(fonts.createDirectory());
    }
    const std::wstring name = L"SelvarFinderTest" + std::to_wstring(getpid());
    const std::string bytes = TestFiles::readBytes(prociono().getUTF8Path());
    const FilePath otf = fonts.join(name + L".otf");
    const FilePath ttf = fonts.join(name + L".ttf");

    TestFiles::writeBytes(otf.getUTF8Path(), bytes);
    EXPECT_EQ(FontFileFinder::find(name), otf);
    TestFiles::writeBytes(ttf.getUTF8Path(), bytes);
    EXPECT_EQ(FontFileFinder::find(name), ttf);

    std::remove(otf.getUTF8Path().c_str());
    std::remove(ttf.getUTF8Path().c_str());
    if (made)
        rmdir(fonts.getUTF8Path().c_str());
}

TEST(FreetypeFontAtlas, PreloadsNinetySevenGlyphsNamedByTheirCharacters) {
    GlyphMap glyphs;
    AtlasPointer atlas(new FreetypeFontAtlas(prociono(), 72.0f, &glyphs, L"BigFont"));
    ASSERT_EQ(glyphs.size(), 97u);
    ASSERT_EQ(atlas->regionCount, 97);
    EXPECT_EQ(glyphs.count(L'\u00c2'), 1u);
    EXPECT_EQ(glyphs.count(L'\u00a3'), 1u);
    EXPECT_EQ(glyphs.count(L'\u00e9'), 0u);
    EXPECT_EQ(glyphs.begin()->first, L' ');
    EXPECT_EQ(glyphs[L'A'].regionName, L"BigFontA");
    EXPECT_EQ(glyphs[L' '].regionName, L"BigFont ");

    const int side = atlas->getAtlasSize();
    EXPECT_EQ(side & (side - 1), 0);
    EXPECT_GE(side, 10 * atlas->getCellHeight());
    EXPECT_EQ(atlas->dataSize, side * side * 4);
    for (int i = 0; i < atlas->regionCount; ++i) {
        EXPECT_EQ(atlas->regions[i].name,
                  L"BigFont" + std::wstring(1, FreetypeFontAtlas::preloadCharacters[i]));
        EXPECT_EQ(atlas->regions[i].textureName, L"Prociono");
        expectInsidePicture(atlas->regions[i]);
    }
    // At 72 points a capital is tens of pixels high, and every line is a
    // cell high.
    const GlyphInfo& a = glyphs[L'A'];
    EXPECT_GT(a.bitmapTop, 30.0f);
    EXPECT_GT(a.advance, 20.0f);
    EXPECT_FLOAT_EQ(a.lineHeight, static_cast<float>(atlas->getCellHeight()));

    // The glyph is premultiplied white: all four channels equal, some set.
    const AtlasRegion& region = atlas->regions[FreetypeFontAtlas::preloadCharacters.find(L'A')];
    int covered = 0;
    for (int y = int(region.y * side); y < int((region.y + region.height) * side); ++y) {
        for (int x = int(region.x * side); x < int((region.x + region.width) * side); ++x) {
            const unsigned char* p = atlas->data + (y * side + x) * 4;
            ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]);
            covered += p[3] > 128;
        }
    }
    EXPECT_GT(covered, 200);
}

TEST(FreetypeFontAtlas, MissingGlyphsGoIntoThePictureUntilANewOneIsNeeded) {
    GlyphMap glyphs;
    AtlasPointer atlas(new FreetypeFontAtlas(prociono(), 72.0f, &glyphs, L"BigFont"));
    const int side = atlas->getAtlasSize();

    const AtlasRegion* region = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool newAtlas = true;
    atlas->loadMissingGlyph(L'\u00e9', glyphs, &region, &pixels, &width, &height, &newAtlas);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(newAtlas);
    EXPECT_EQ(region->name, L"BigFont\u00e9");
    EXPECT_EQ(glyphs.count(L'\u00e9'), 1u);
    EXPECT_EQ(atlas->regionCount, 98);
    EXPECT_EQ(width, static_cast<int>(region->width * side + 0.5f));
    EXPECT_EQ(height, static_cast<int>(region->height * side + 0.5f));
    expectInsidePicture(*region);
    delete[] pixels;

    // Keep asking until the picture is full: the glyph then starts a whole
    // new picture at its top-left corner.
    bool started = false;
    for (wchar_t c = 0x100; c < 0x800 && !started; ++c) {
        atlas->loadMissingGlyph(c, glyphs, &region, &pixels, &width, &height, &newAtlas);
        ASSERT_NE(region, nullptr);
        expectInsidePicture(*region);
        if (newAtlas) {
            started = true;
            EXPECT_EQ(width, side);
            EXPECT_EQ(height, side);
            EXPECT_EQ(region->x, 0.0f);
            EXPECT_EQ(region->y, 0.0f);
        }
        delete[] pixels;
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(atlas->regionCount, static_cast<int>(glyphs.size()));
}

TEST(FreetypeFontAtlas, FilesThatAreNoFontGiveAnEmptyAtlas) {
    const std::string folder = TestFiles::makeTempFolder("fonts");
    const std::string notAFont = folder + "/Broken.ttf";
    TestFiles::writeBytes(notAFont, "this is not a font at all");
    struct Case {
        std::string path;
        const char* log;
    };
    for (const Case& c :
         {Case{notAFont, " is of an unknown format."},
          Case{folder + "/Missing.ttf", "FreetypeFontAtlas: Error loading font face: "}}) {
        LogWatch log;
        GlyphMap glyphs;
        std::wstring widePath(c.path.begin(), c.path.end());
        AtlasPointer atlas(new FreetypeFontAtlas(FilePath(widePath), 20.0f, &glyphs, L"Bad"));
        EXPECT_TRUE(glyphs.empty());
        EXPECT_EQ(atlas->data, nullptr);
        EXPECT_EQ(atlas->regionCount, 0);
        EXPECT_EQ(atlas->getAtlasSize(), 0);
        EXPECT_TRUE(log.contains(c.log)) << log.text();

        const AtlasRegion* region = nullptr;
        unsigned char* pixels = nullptr;
        int width = 1;
        int height = 1;
        bool newAtlas = true;
        atlas->loadMissingGlyph(L'x', glyphs, &region, &pixels, &width, &height, &newAtlas);
        EXPECT_EQ(region, nullptr);
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(width, 0);
        EXPECT_TRUE(glyphs.empty());
    }
    TestFiles::removeTree(folder);
}

} // namespace
