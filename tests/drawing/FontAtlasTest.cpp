/*
 * Tests font lookup by family name and the FreetypeFontAtlas, which draws a fixed set of
 * characters into a square RGBA picture and later adds characters that were asked for but not
 * preloaded. Regions give glyph rectangles as fractions of the picture side, which coveredPixels
 * and expectInsidePicture turn back into pixels or check against the unit square. The largest
 * allowed picture side is shared state in FontAtlas, so MaxPictureSide must be created before the
 * atlas it should limit and puts the old value back when it ends. AtlasPointer and MissingGlyph
 * release the pixel arrays that the atlas hands to its receiver.
 */
#include "drawing/FontFileFinder.h"
#include "drawing/FreetypeFontAtlas.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Most tests take this font as present; only the finder test asserts that it was found.
FilePath prociono() {
    return FontFileFinder::find(L"Prociono");
}

struct AtlasDeleter {
    // Frees the picture array and then the atlas itself; an atlas made from an unreadable font has
    // a null data, and delete[] on null does nothing.
    void operator()(FreetypeFontAtlas* atlas) const {
        // The picture is the receiver's once made.
        delete[] atlas->data;
        delete atlas;
    }
};
using AtlasPointer = std::unique_ptr<FreetypeFontAtlas, AtlasDeleter>;

// Fonts of a few glyphs whose capital A has an advance far beyond its ink:
// 65535 font units, and about 8.5 em.
FilePath wideGlyphFont(const std::wstring& name) {
    // The empty wide literal placed next to the macro's string makes the whole folder path a wide
    // string.
    return FilePath(std::wstring(L"" SELVAR_TEST_FONTS) + L"/" + name);
}

// The largest picture side for the scope, as a drawer with that context
// would set it.
class MaxPictureSide {
public:
    // Holds the previous limit so the destructor can restore it, keeping one test's limit out of
    // the tests that follow.
    explicit MaxPictureSide(int side) : previous(FontAtlas::getMaxPictureSide()) {
        FontAtlas::setMaxPictureSide(side);
    }
    ~MaxPictureSide() { FontAtlas::setMaxPictureSide(previous); }

private:
    int previous;
};

struct MissingGlyph {
    const AtlasRegion* region = nullptr;
    unsigned char* pixels = nullptr;
    int width = -1;
    int height = -1;
    // Starting values that a call leaving them alone would not produce (-1, true), so a test can
    // see that loadMissingGlyph wrote 0 or false.
    bool newAtlas = true;

    MissingGlyph(FontAtlas& atlas, wchar_t c, GlyphMap& glyphs) {
        atlas.loadMissingGlyph(c, glyphs, &region, &pixels, &width, &height, &newAtlas);
    }
    ~MissingGlyph() { delete[] pixels; }
};

// Alpha above half in the region's rectangle of the picture.
int coveredPixels(const FreetypeFontAtlas& atlas, const AtlasRegion& region, int side) {
    int covered = 0;
    // Region fractions times the side give pixel bounds, truncated: x = 0.5 at side 1024 is column
    // 512. Byte 3 of each four-byte pixel is alpha.
    for (int y = int(region.y * side); y < int((region.y + region.height) * side); ++y)
        for (int x = int(region.x * side); x < int((region.x + region.width) * side); ++x)
            covered += atlas.data[(static_cast<std::size_t>(y) * side + x) * 4 + 3] > 128;
    return covered;
}

void expectInsidePicture(const AtlasRegion& region) {
    // On failure, the length of the region's name is printed to tell regions apart.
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
    // An unknown name gives an empty path rather than some other font.
    EXPECT_TRUE(FontFileFinder::find(L"NoSuchFontAnywhere").isEmpty());
}

TEST(FontFileFinder, LooksInTheFontsFolderBesideTheProgramTtfFirst) {
    const FilePath fonts = FilePath::getExecutableFolder().join(L"fonts");
    // Records whether the test made the folder, so it removes only a folder it created.
    const bool made = !fonts.exists();
    if (made) {
        ASSERT_TRUE(fonts.createDirectory());
    }
    // The process id keeps the name apart from other runs at the same time.
    const std::wstring name = L"SelvarFinderTest" + std::to_wstring(getpid());
    const std::string bytes = TestFiles::readBytes(prociono().getUTF8Path());
    const FilePath otf = fonts.join(name + L".otf");
    const FilePath ttf = fonts.join(name + L".ttf");

    TestFiles::writeBytes(otf.getUTF8Path(), bytes);
    EXPECT_EQ(FontFileFinder::find(name), otf);
    // The .otf is still there when the .ttf is written, so the second lookup shows the .ttf is
    // chosen over it.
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
    // The smallest key in the map is the space.
    EXPECT_EQ(glyphs.begin()->first, L' ');
    EXPECT_EQ(glyphs[L'A'].regionName, L"BigFontA");
    EXPECT_EQ(glyphs[L' '].regionName, L"BigFont ");

    const int side = atlas->getAtlasSize();
    // A power of two has a single bit set: 1024 & 1023 is 0.
    EXPECT_EQ(side & (side - 1), 0);
    EXPECT_GE(side, 10 * atlas->getCellHeight());
    EXPECT_EQ(atlas->dataSize, side * side * 4);
    for (int i = 0; i < atlas->regionCount; ++i) {
        // Regions come in the same order as preloadCharacters, each named by the font name plus
        // its character.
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
            // Premultiplied white stores coverage in all four channels alike.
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
    // The first missing glyph still fits in the current picture: newAtlas stays false and the
    // region count goes from 97 to 98.
    atlas->loadMissingGlyph(L'\u00e9', glyphs, &region, &pixels, &width, &height, &newAtlas);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(newAtlas);
    EXPECT_EQ(region->name, L"BigFont\u00e9");
    EXPECT_EQ(glyphs.count(L'\u00e9'), 1u);
    EXPECT_EQ(atlas->regionCount, 98);
    // The returned pixel size is the region's fraction of the side, rounded to the nearest pixel.
    EXPECT_EQ(width, static_cast<int>(region->width * side + 0.5f));
    EXPECT_EQ(height, static_cast<int>(region->height * side + 0.5f));
    expectInsidePicture(*region);
    delete[] pixels;

    // Keep asking until the picture is full: the glyph then starts a whole
    // new picture at its top-left corner.
    bool started = false;
    // Characters from 0x100 up are asked for one by one until one no longer fits; that glyph's
    // pixels are then a whole picture, side by side, with its region at the origin.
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
    // Every glyph added to the map also got a region.
    EXPECT_EQ(atlas->regionCount, static_cast<int>(glyphs.size()));
}

TEST(FreetypeFontAtlas, ProcionoKeepsItsCellsAtTheGameSizes) {
    struct Case {
        float size;
        int side;
        int cellWidth;
        int cellHeight;
    };
    // At 72 points cells are 73 wide, so a row ends after 14 cells: after the 14th, x is 1022, and
    // 1022 + 73 reaches 1024. At 192 points a row holds 10 cells of 193.
    for (const Case& c : {Case{72.0f, 1024, 73, 75}, Case{192.0f, 2048, 193, 196}}) {
        SCOPED_TRACE(c.size);
        GlyphMap glyphs;
        AtlasPointer atlas(new FreetypeFontAtlas(prociono(), c.size, &glyphs, L"F"));
        ASSERT_EQ(atlas->getAtlasSize(), c.side);
        EXPECT_EQ(atlas->getCellHeight(), c.cellHeight);
        EXPECT_EQ(atlas->dataSize, c.side * c.side * 4);
        ASSERT_EQ(atlas->regionCount, 97);
        // Cells as wide as the widest advance, in rows that end before a
        // cell would reach the right edge.
        int x = 0;
        int y = 0;
        for (int i = 0; i < atlas->regionCount; ++i) {
            EXPECT_EQ(atlas->regions[i].x * c.side, x) << i;
            EXPECT_EQ(atlas->regions[i].y * c.side, y) << i;
            x += c.cellWidth;
            if (x + c.cellWidth >= c.side) {
                x = 0;
                y += c.cellHeight;
            }
        }
    }
}

TEST(FreetypeFontAtlas, WideAdvancesGetThePictureTheirBitmapsNeed) {
    struct Case {
        const wchar_t* font;
        float size;
        float advance;
        int side;
    };
    const Case cases[] = {
        {L"wide-glyph-65535.ttf", 72.0f, 4719.0f, 1024},
        {L"wide-glyph-65535.ttf", 192.0f, 12583.0f, 2048},
        {L"wide-glyph-large.ttf", 72.0f, 612.0f, 1024},
        {L"wide-glyph-large.ttf", 192.0f, 1632.0f, 2048},
    };
    for (const Case& c : cases) {
        // The font name is narrowed character by character for the trace; the names are plain
        // ASCII.
        SCOPED_TRACE(testing::Message()
                     << std::string(c.font, c.font + wcslen(c.font)) << " " << c.size);
        LogWatch log;
        GlyphMap glyphs;
        AtlasPointer atlas(new FreetypeFontAtlas(wideGlyphFont(c.font), c.size, &glyphs, L"F"));
        const int side = atlas->getAtlasSize();
        EXPECT_EQ(side, c.side);
        // Even with these wide advances the picture stays within the limit, at the sides Prociono
        // gets at the same sizes.
        EXPECT_LE(side, FontAtlas::getMaxPictureSide());
        EXPECT_EQ(atlas->dataSize, side * side * 4);
        ASSERT_EQ(glyphs.size(), 97u);
        ASSERT_EQ(atlas->regionCount, 97);
        EXPECT_FALSE(log.contains("too large")) << log.text();
        for (int i = 0; i < atlas->regionCount; ++i)
            expectInsidePicture(atlas->regions[i]);
        // The layout still moves on by the font's advance; the picture
        // holds the ink.
        const GlyphInfo& a = glyphs[L'A'];
        EXPECT_FLOAT_EQ(a.advance, c.advance);
        // The drawn width stays below the size in pixels, though the advance is thousands of
        // pixels.
        EXPECT_LT(a.width, c.size);
        const int index = static_cast<int>(FreetypeFontAtlas::preloadCharacters.find(L'A'));
        EXPECT_GT(coveredPixels(*atlas, atlas->regions[index], side), a.width * c.size / 8);
    }
}

TEST(FreetypeFontAtlas, GlyphsTooLargeForTheContextAreLeftOutOnce) {
    // The limit must be set before the atlas is made, since the picture side is chosen at
    // construction.
    MaxPictureSide limit(512);
    LogWatch log;
    GlyphMap glyphs;
    AtlasPointer atlas(new FreetypeFontAtlas(prociono(), 72.0f, &glyphs, L"BigFont"));
    // Ten capitals of 72 points are wider than 512 pixels; small letters
    // without ascenders are not.
    EXPECT_EQ(atlas->getAtlasSize(), 512);
    EXPECT_EQ(glyphs.count(L'A'), 0u);
    EXPECT_EQ(glyphs.count(L'a'), 1u);
    // Each glyph left out is logged once, when the atlas is made.
    EXPECT_EQ(log.count("FreetypeFontAtlas: Glyph too large for the atlas: A\r\n"), 1)
        << log.text();
    EXPECT_TRUE(log.contains("FreetypeFontAtlas: Atlas initialised."));
    ASSERT_EQ(atlas->regionCount, static_cast<int>(glyphs.size()));
    for (int i = 0; i < atlas->regionCount; ++i) {
        expectInsidePicture(atlas->regions[i]);
        // Each region's last character is the glyph it holds, and that glyph is in the map.
        EXPECT_EQ(glyphs.count(atlas->regions[i].name.back()), 1u);
    }

    // Asked for later, a glyph left out is neither rendered nor logged.
    LogWatch later;
    for (int i = 0; i < 3; ++i) {
        // Three requests for the same glyph, to show the refusal is remembered rather than tried
        // again.
        MissingGlyph a(*atlas, L'A', glyphs);
        EXPECT_EQ(a.region, nullptr);
        EXPECT_EQ(a.pixels, nullptr);
        EXPECT_EQ(a.width, 0);
        EXPECT_FALSE(a.newAtlas);
    }
    EXPECT_EQ(later.text(), "");
    EXPECT_EQ(glyphs.count(L'A'), 0u);
}

TEST(FreetypeFontAtlas, MissingGlyphsLargerThanThePictureAreRefusedOnce) {
    // Under a limit of 256 only the space of this font fits; the atlas is
    // made of it, and every later glyph is larger than its picture.
    MaxPictureSide limit(256);
    GlyphMap glyphs;
    AtlasPointer atlas(
        new FreetypeFontAtlas(wideGlyphFont(L"wide-glyph-65535.ttf"), 72.0f, &glyphs, L"F"));
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs.begin()->first, L' ');
    const int side = atlas->getAtlasSize();
    // The picture made from the space alone is only 16 pixels a side.
    EXPECT_EQ(side, 16);
    EXPECT_EQ(atlas->dataSize, side * side * 4);

    LogWatch log;
    for (int i = 0; i < 3; ++i) {
        MissingGlyph e(*atlas, L'\u00e9', glyphs);
        EXPECT_EQ(e.region, nullptr);
        EXPECT_EQ(e.pixels, nullptr);
        EXPECT_EQ(e.height, 0);
    }
    // Of three requests, only the first logs anything, both that it is loading and that the glyph
    // is too large.
    EXPECT_EQ(log.count("FreetypeFontAtlas: Loading missing glyph: "), 1);
    EXPECT_EQ(log.count("FreetypeFontAtlas: Glyph too large for the atlas: \u00e9"), 1);
    EXPECT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(atlas->regionCount, 1);
}

TEST(FreetypeFontAtlas, FilesThatAreNoFontGiveAnEmptyAtlas) {
    const std::string folder = TestFiles::makeTempFolder("fonts");
    const std::string notAFont = folder + "/Broken.ttf";
    TestFiles::writeBytes(notAFont, "this is not a font at all");
    struct Case {
        std::string path;
        const char* log;
    };
    // One file whose bytes are no font, and one path with no file at all; each gives its own log
    // message.
    for (const Case& c :
         {Case{notAFont, " is of an unknown format."},
          Case{folder + "/Missing.ttf", "FreetypeFontAtlas: Error loading font face: "}}) {
        LogWatch log;
        GlyphMap glyphs;
        // The ASCII temp path is widened byte by byte.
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
        // On an empty atlas a missing glyph gives no region and no pixels, and width is set to 0
        // from its starting 1.
        atlas->loadMissingGlyph(L'x', glyphs, &region, &pixels, &width, &height, &newAtlas);
        EXPECT_EQ(region, nullptr);
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(width, 0);
        EXPECT_TRUE(glyphs.empty());
    }
    // Removes the temp folder together with the broken file.
    TestFiles::removeTree(folder);
}

} // namespace
