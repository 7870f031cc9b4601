// What both drawers must draw alike, run against each: positions under each
// ratio mode, premultiplied colours and blending, images and atlases, the
// frame-buffer image, lines, transforms and viewports, shaders and text in
// the same font. Pixels are read back before the buffer swap.
#include "tests/immediate/DrawerFixture.h"

#include "drawing/FontAtlas.h"
#include "drawing/TextLayout.h"
#include "helper/DebugLog.h"
#include "tests/common/TestLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Colours are floats from 0 to 1, while screen expectations are 8-bit, so 0.5 reads back as 128
// and 0.75 as 191.
const Colour white(1.0f, 1.0f, 1.0f);
const Colour black(0.0f, 0.0f, 0.0f);
const Colour red(1.0f, 0.0f, 0.0f);
const Colour green(0.0f, 1.0f, 0.0f);
const Colour blue(0.0f, 0.0f, 1.0f);
const TwoFloats unitScale(1.0f, 1.0f);
const float halfPi = 1.57079637f;

// The game's font, which the project's packages bring.
const wchar_t* const fontFile = L"Prociono";
// Glyph images are named by this font name followed by the character, as "TestFont" + "A".
const wchar_t* const fontName = L"TestFont";

// Passes when the pixel's `Rgb::distance` from the expected colour is within the tolerance, which
// is 3 by default.
void expectColour(const Screen& screen, int x, int y, const Rgb& expected, int tolerance = 3) {
    const Rgb actual = screen.at(x, y);
    EXPECT_LE(actual.distance(expected), tolerance)
        << "pixel (" << x << ", " << y << ") is " << actual << ", expected " << expected;
}

// Dark means the brightest of the pixel's three channels is at most the threshold; a threshold of
// 0 asks for exact black.
void expectDark(const Screen& screen, int x, int y, int threshold = 8) {
    EXPECT_LE(screen.at(x, y).maxChannel(), threshold)
        << "pixel (" << x << ", " << y << ") is " << screen.at(x, y) << ", expected dark";
}

void expectLit(const Screen& screen, int x, int y, int threshold = 200) {
    EXPECT_GE(screen.at(x, y).maxChannel(), threshold)
        << "pixel (" << x << ", " << y << ") is " << screen.at(x, y) << ", expected lit";
}

// Prefixes the drawer kind's log tag, so one expected message serves both drawers.
std::string tagged(const DrawerKind* kind, const std::string& text) {
    return kind->tag + text;
}

} // namespace

// ---------------------------------------------------------------------------
// Placement of the drawing area in the window

struct RatioCase {
    int windowWidth;
    int windowHeight;
    int ratioMode;
    float drawingWidth; // expected, after initialise
    float drawingHeight;
    // The viewport is in OpenGL's convention, counted from the window's bottom-left corner. The
    // pixel checks below convert it to rows counted from the top.
    int viewportX; // window pixels, from the bottom-left
    int viewportY;
    int viewportWidth;
    int viewportHeight;
    // The log prints fractional values (144.444), while the viewport fields hold the truncated
    // whole pixels (144).
    const char* logLine; // the KeepRatio line after the tag, or ""
};

using RatioTest = DrawerTest;

TEST_P(RatioTest, DrawingAreaFillsTheViewportOfEachRatioMode) {
    // For 800 x 600 in mode 0, the full width gives a height of 800 x 720 / 1280 = 450, leaving
    // (600 - 450) / 2 = 75 above and below. For 1000 x 400, the full height gives a width of 400 x
    // 1280 / 720 = 711.1, leaving 144.4 on each side. For KeepWidth at 640 x 512, the height is
    // 1280 x 512 / 640 = 1024.
    const RatioCase cases[] = {
        // Bars above and below.
        {800, 600, 0, 1280, 720, 0, 75, 800, 450, "KeepRatio; setting viewport to: 0x75 : 800x450"},
        // Bars left and right.
        {1000, 400, 0, 1280, 720, 144, 0, 711, 400,
         "KeepRatio; setting viewport to: 144.444x0 : 711.111x400"},
        // Same aspect: the whole window.
        {640, 360, 0, 1280, 720, 0, 0, 640, 360, ""},
        // KeepWidth takes the window's shape.
        {640, 512, 1, 1280, 1024, 0, 0, 640, 512, ""},
        // Any other mode stretches.
        {640, 480, 2, 1280, 720, 0, 0, 640, 480, ""},
    };
    for (const RatioCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.windowWidth << "x" << c.windowHeight << " mode " << c.ratioMode);
        // Each case needs a fresh window and drawer of its own size and ratio mode, so both are
        // dropped before `start` builds them again.
        window.reset();
        drawer.reset();
        LogWatch log;
        // A failed start returns from the whole test, so later cases then go unchecked.
        if (!start(c.windowWidth, c.windowHeight, c.ratioMode))
            return;
        const TwoFloats area = drawer->getDrawingAreaSize();
        EXPECT_NEAR(area.x, c.drawingWidth, 0.01f);
        EXPECT_NEAR(area.y, c.drawingHeight, 0.01f);
        EXPECT_EQ(drawer->getWindowSize(),
                  TwoFloats(static_cast<float>(c.windowWidth), static_cast<float>(c.windowHeight)));
        if (c.logLine[0] != '\0')
            EXPECT_TRUE(log.contains(tagged(GetParam(), c.logLine))) << log.text();
        else
            EXPECT_FALSE(log.contains("KeepRatio;"));

        drawer->beginFrame();
        drawer->fillRect(TwoFloats(0.0f, 0.0f), area, white, 1.0f);
        // The red square spans 25% to 35% of the area each way, so 0.3 falls inside it, while 0.2
        // and 0.75 fall on the white.
        drawer->fillRect(TwoFloats(area.x * 0.25f, area.y * 0.25f),
                         TwoFloats(area.x * 0.1f, area.y * 0.1f), red, 1.0f);
        // The pixels are read before `endFrame`, that is, before the buffer swap.
        const Screen s = screen();
        drawer->endFrame();

        // The row of the viewport's top edge, counted from the top. For 800 x 600 it is 600 - (75
        // + 450) = 75, so `toWindow(0.3, 0.3)` gives x = 240 and y = 75 + 135 = 210.
        const int top = c.windowHeight - (c.viewportY + c.viewportHeight);
        auto toWindow = [&](float fx, float fy, int* x, int* y) {
            *x = c.viewportX + static_cast<int>(fx * c.viewportWidth);
            *y = top + static_cast<int>(fy * c.viewportHeight);
        };
        int x = 0;
        int y = 0;
        toWindow(0.3f, 0.3f, &x, &y);
        expectColour(s, x, y, Rgb{255, 0, 0});
        toWindow(0.75f, 0.75f, &x, &y);
        expectColour(s, x, y, Rgb{255, 255, 255});
        toWindow(0.2f, 0.3f, &x, &y);
        expectColour(s, x, y, Rgb{255, 255, 255});

        const int midX = c.windowWidth / 2;
        const int midY = c.windowHeight / 2;
        // One pixel inside each edge of the viewport must be white, which shows the drawing area
        // reaches every edge.
        expectColour(s, midX, top + 1, Rgb{255, 255, 255});
        expectColour(s, midX, top + c.viewportHeight - 2, Rgb{255, 255, 255});
        expectColour(s, c.viewportX + 1, midY, Rgb{255, 255, 255});
        expectColour(s, c.viewportX + c.viewportWidth - 2, midY, Rgb{255, 255, 255});
        // The pixels two outside the viewport are checked only where there are bars, that is,
        // where the viewport leaves more than a pixel free on that side.
        if (top > 1) {
            expectDark(s, midX, top - 2);
            expectDark(s, midX, top + c.viewportHeight + 1);
        }
        if (c.viewportX > 1) {
            expectDark(s, c.viewportX - 2, midY);
            expectDark(s, c.viewportX + c.viewportWidth + 1, midY);
        }
    }
}

INSTANTIATE_FOR_BOTH_DRAWERS(RatioTest);

// ---------------------------------------------------------------------------
// Images, colours and blending

using ImageTest = DrawerTest;

TEST_P(ImageTest, ImageCoversItsSizeTimesScaleFromItsTopLeftCorner) {
    if (!start())
        return;
    loadImage(solidPixels(4, 4, 255, 255, 255, 255), L"white");
    drawer->beginFrame();
    // The 4 x 4 image at scale (10, 5) covers 40 x 20 pixels from (100, 50): x 100..139 and y
    // 50..69. Hence 800 lit pixels, and dark pixels one step past each edge.
    drawer->drawImage(L"white", TwoFloats(100.0f, 50.0f), TwoFloats(10.0f, 5.0f), white, 1.0f);
    const Screen s = screen();
    expectColour(s, 100, 50, Rgb{255, 255, 255});
    expectColour(s, 139, 69, Rgb{255, 255, 255});
    expectDark(s, 99, 60);
    expectDark(s, 140, 60);
    expectDark(s, 120, 49);
    expectDark(s, 120, 70);
    EXPECT_EQ(s.countLit(), 40 * 20);
}

// Each image is 4 x 4 at scale 20, so 80 x 80, and each is sampled at its middle, 40 pixels in.
TEST_P(ImageTest, ColoursArePremultipliedByTheirAlpha) {
    if (!start())
        return;
    loadImage(solidPixels(4, 4, 255, 255, 255, 255), L"opaque");
    // Premultiplied half-transparent white.
    loadImage(solidPixels(4, 4, 128, 128, 128, 128), L"half");
    drawer->beginFrame();
    const TwoFloats scale(20.0f, 20.0f);
    const Colour tint(1.0f, 0.5f, 0.25f);
    // Over black: the tint times alpha.
    drawer->drawImage(L"opaque", TwoFloats(0.0f, 0.0f), scale, tint, 0.5f);
    // Over white: the tint times alpha plus half the white.
    drawer->fillRect(TwoFloats(200.0f, 0.0f), TwoFloats(80.0f, 80.0f), white, 1.0f);
    drawer->drawImage(L"opaque", TwoFloats(200.0f, 0.0f), scale, tint, 0.5f);
    // A half-transparent texel over red: half its white plus half the red.
    drawer->fillRect(TwoFloats(400.0f, 0.0f), TwoFloats(80.0f, 80.0f), red, 1.0f);
    drawer->drawImage(L"half", TwoFloats(400.0f, 0.0f), scale, white, 1.0f);
    // A flat colour with alpha over white.
    drawer->fillRect(TwoFloats(600.0f, 0.0f), TwoFloats(80.0f, 80.0f), white, 1.0f);
    drawer->fillRect(TwoFloats(600.0f, 0.0f), TwoFloats(80.0f, 80.0f), blue, 0.25f);
    const Screen s = screen();
    // Over black: tint (1, 0.5, 0.25) x 0.5 gives 128, 64, 32. Over white, half the white is
    // added: 255, 191 (0.25 + 0.5) and 159 (0.125 + 0.5). The half texel over red gives 0.5 + 0.5
    // = 255 red and 128 green and blue. Blue at 0.25 over white gives 0.75 white plus 0.25 blue:
    // 191, 191, 255.
    expectColour(s, 40, 40, Rgb{128, 64, 32});
    expectColour(s, 240, 40, Rgb{255, 191, 159});
    expectColour(s, 440, 40, Rgb{255, 128, 128});
    expectColour(s, 640, 40, Rgb{191, 191, 255});
}

TEST_P(ImageTest, BlendModesZeroAndOneArePremultiplied) {
    if (!start())
        return;
    loadImage(solidPixels(4, 4, 255, 255, 255, 255), L"opaque");
    const Colour grey(0.5f, 0.5f, 0.5f);
    drawer->beginFrame();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(1280.0f, 100.0f), grey, 1.0f);
    drawer->setBlendMode(0);
    drawer->drawImage(L"opaque", TwoFloats(0.0f, 0.0f), TwoFloats(20.0f, 20.0f), white, 0.5f);
    // Mode 1 stays in force for both of the following draws. The red one adds 0.5 red to the grey,
    // giving 255, 128, 128.
    drawer->setBlendMode(1);
    drawer->drawImage(L"opaque", TwoFloats(200.0f, 0.0f), TwoFloats(20.0f, 20.0f), white, 0.5f);
    drawer->drawImage(L"opaque", TwoFloats(400.0f, 0.0f), TwoFloats(20.0f, 20.0f), red, 0.5f);
    const Screen s = screen();
    // Mode 0: one / one minus source alpha: 0.5 + 0.5 x 0.5.
    expectColour(s, 40, 40, Rgb{191, 191, 191});
    // Mode 1: one / one, additive: 0.5 + 0.5.
    expectColour(s, 240, 40, Rgb{255, 255, 255});
    expectColour(s, 440, 40, Rgb{255, 128, 128});
}

namespace {

// Counts its `apply` calls, which shows which of two registrations `setBlendMode` uses.
class CountingBlend : public BlendMode {
public:
    void apply() override { ++applied; }
    int applied = 0;
};

} // namespace

TEST_P(ImageTest, CustomBlendModesKeepTheirFirstRegistrationAndUnknownIdsAreLogged) {
    if (!start())
        return;
    CountingBlend first;
    CountingBlend second;
    // The same id is registered twice. The counts show that only the first blend's `apply` runs,
    // once, when mode 5 is chosen.
    drawer->addCustomBlendMode(5, &first);
    drawer->addCustomBlendMode(5, &second);
    drawer->setBlendMode(5);
    EXPECT_EQ(first.applied, 1);
    EXPECT_EQ(second.applied, 0);
    LogWatch log;
    // No blend was registered under 7, so choosing it only logs.
    drawer->setBlendMode(7);
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Could not find custom blend mode: 7")));
}

TEST_P(ImageTest, RotatedImageTurnsClockwiseAboutItsOrigin) {
    if (!start())
        return;
    // 40 x 20: left half red, right half green.
    loadImage(
        makePixels(
            40, 20,
            [](int x, int) {
                return x < 20 ? std::vector<int>{255, 0, 0, 255} : std::vector<int>{0, 255, 0, 255};
            }),
        L"halves");
    drawer->beginFrame();
    // The centre (20, 10) stays at (620, 310); a quarter turn clockwise
    // brings the left half to the top.
    drawer->drawImageRotated(L"halves", TwoFloats(600.0f, 300.0f), halfPi, TwoFloats(20.0f, 10.0f),
                             unitScale, white, 1.0f);
    // Scaled: the pivot is the origin times the scale.
    drawer->drawImageRotated(L"halves", TwoFloats(100.0f, 100.0f), halfPi, TwoFloats(20.0f, 10.0f),
                             TwoFloats(2.0f, 2.0f), white, 1.0f);
    const Screen s = screen();
    expectColour(s, 620, 298, Rgb{255, 0, 0}, 6);
    expectColour(s, 620, 322, Rgb{0, 255, 0}, 6);
    expectDark(s, 607, 310);
    expectDark(s, 633, 310);
    expectColour(s, 620, 305, Rgb{255, 0, 0}, 6);
    // Pivot (140, 120): the turned image spans x 120..160, y 80..160.
    expectColour(s, 140, 90, Rgb{255, 0, 0}, 6);
    expectColour(s, 140, 150, Rgb{0, 255, 0}, 6);
    expectDark(s, 115, 120);
    expectDark(s, 165, 120);
    EXPECT_NEAR(s.countLit(), 20 * 40 + 40 * 80, 60);
}

TEST_P(ImageTest, SubImageDrawsTheChosenPart) {
    if (!start())
        return;
    // 4 x 4 in quadrants: red, green / blue, white.
    loadImage(makePixels(4, 4,
                         [](int x, int y) {
                             if (y < 2)
                                 return x < 2 ? std::vector<int>{255, 0, 0, 255}
                                              : std::vector<int>{0, 255, 0, 255};
                             return x < 2 ? std::vector<int>{0, 0, 255, 255}
                                          : std::vector<int>{255, 255, 255, 255};
                         }),
              L"quadrants");
    drawer->beginFrame();
    // The arguments after the position are the part's top-left corner and its size, both as
    // fractions of the texture. A quarter of a 4 x 4 picture is 2 texels, which at scale 20 gives
    // a 40 x 40 square. (0.5, 0) picks the green quarter and (0, 0.5) the blue one.
    drawer->drawSubImage(L"quadrants", TwoFloats(100.0f, 100.0f), TwoFloats(0.5f, 0.0f),
                         TwoFloats(0.5f, 0.5f), TwoFloats(20.0f, 20.0f), white, 1.0f);
    drawer->drawSubImage(L"quadrants", TwoFloats(300.0f, 100.0f), TwoFloats(0.0f, 0.5f),
                         TwoFloats(0.5f, 0.5f), TwoFloats(20.0f, 20.0f), white, 1.0f);
    const Screen s = screen();
    expectColour(s, 120, 120, Rgb{0, 255, 0});
    expectColour(s, 320, 120, Rgb{0, 0, 255});
    expectDark(s, 142, 120);
    expectDark(s, 120, 142);
    EXPECT_NEAR(s.countLit(), 2 * 40 * 40, 4);
}

TEST_P(ImageTest, TiledImageRepeatsAndLeavesTheTextureClamped) {
    if (!start())
        return;
    // Checker: white, black / black, white.
    loadImage(makePixels(2, 2,
                         [](int x, int y) {
                             return (x + y) % 2 == 0 ? std::vector<int>{255, 255, 255, 255}
                                                     : std::vector<int>{0, 0, 0, 255};
                         }),
              L"checker");
    drawer->beginFrame();
    for (int pass = 0; pass < 2; ++pass)
        drawer->drawTiledImage(L"checker", TwoFloats(100.0f + 200.0f * pass, 100.0f),
                               TwoFloats(80.0f, 80.0f), TwoFloats(0.0f, 0.0f),
                               TwoFloats(4.0f, 4.0f), white, 1.0f);
    // The plain draw scales the 2 x 2 checker by 40 to 80 x 80 from x 600. Its last column (679)
    // and last row (179) must stay black, so the texture must no longer repeat after the tiled
    // draws.
    drawer->drawImage(L"checker", TwoFloats(600.0f, 100.0f), TwoFloats(40.0f, 40.0f), white, 1.0f);
    const Screen s = screen();
    for (int pass = 0; pass < 2; ++pass) {
        const int x0 = 100 + 200 * pass;
        // Each texel is 10 pixels: four repeats of the two texels.
        expectColour(s, x0 + 5, 105, Rgb{255, 255, 255}, 30);
        expectDark(s, x0 + 15, 105, 30);
        // At x0 + 65 the texel index is 6 (even, white); at x0 + 75 it is 7 (black). At (x0 + 75,
        // 175) the row and column are both 7, and 14 is even, so white. The tolerance of 30 allows
        // for filtering at texel edges.
        expectColour(s, x0 + 65, 105, Rgb{255, 255, 255}, 30);
        expectDark(s, x0 + 75, 105, 30);
        expectColour(s, x0 + 75, 175, Rgb{255, 255, 255}, 30);
    }
    // Clamped again: the image's own edges do not blend with the opposite
    // edge.
    expectColour(s, 600, 105, Rgb{255, 255, 255}, 6);
    expectDark(s, 679, 105, 6);
    expectDark(s, 600, 179, 6);
}

TEST_P(ImageTest, PaddingRepeatsTheEdgePixels) {
    if (!start())
        return;
    LogWatch log;
    // A 3 x 3 image is padded to a 4 x 4 texture, so its part of the texture is 3 / 4 = 0.75 each
    // way.
    loadImage(solidPixels(3, 3, 255, 0, 0, 255), L"red3");
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Image is not power-of-two. Making it so.")));
    EXPECT_TRUE(
        log.contains(tagged(GetParam(), "Updated image dimensions: 3x3(image) : 4x4(texture)")));
    const ImageInfo& image = info(L"red3");
    EXPECT_FLOAT_EQ(image.width, 3.0f);
    EXPECT_FLOAT_EQ(image.height, 3.0f);
    EXPECT_FLOAT_EQ(image.uSize, 0.75f);
    EXPECT_FLOAT_EQ(image.vSize, 0.75f);
    drawer->beginFrame();
    // At scale 40 the image covers 120 pixels from 100, so 219 is its last column and row.
    drawer->drawImage(L"red3", TwoFloats(100.0f, 100.0f), TwoFloats(40.0f, 40.0f), white, 1.0f);
    const Screen s = screen();
    // The last column and row sample halfway into the padding, which holds
    // the same red.
    expectColour(s, 219, 150, Rgb{255, 0, 0}, 4);
    expectColour(s, 150, 219, Rgb{255, 0, 0}, 4);
    expectColour(s, 219, 219, Rgb{255, 0, 0}, 4);
}

TEST_P(ImageTest, MapsKeepTheFirstImageAndRefuseBadSizes) {
    if (!start())
        return;
    LogWatch log;
    loadImage(solidPixels(4, 4, 255, 255, 255, 255), L"img");
    // The second image under the same name is dropped, so the width stays the first image's 4, not
    // 8.
    loadImage(solidPixels(8, 2, 255, 0, 0, 255), L"img");
    EXPECT_FLOAT_EQ(info(L"img").width, 4.0f);
    EXPECT_TRUE(
        log.contains(tagged(GetParam(), "Image img is already loaded; the first is kept.")));

    // A zero or negative dimension, or no data, means no image is made under that name.
    drawer->loadSingleImage(new unsigned char[16], 0, 4, L"empty");
    EXPECT_EQ(drawer->getImageInfo(L"empty"), nullptr);
    EXPECT_TRUE(log.contains("empty Its size is 0x4"));
    drawer->loadSingleImage(new unsigned char[16], 4, -1, L"negative");
    EXPECT_EQ(drawer->getImageInfo(L"negative"), nullptr);
    drawer->loadSingleImage(nullptr, 4, 4, L"null");
    EXPECT_EQ(drawer->getImageInfo(L"null"), nullptr);
    EXPECT_TRUE(log.contains("null No data passed in!"));

    AtlasRegion region;
    region.name = L"tile";
    region.textureName = L"sheet";
    region.width = 1.0f;
    region.height = 1.0f;
    TestAtlas atlas({region});
    // A 4 x 0 atlas texture is refused, and none of its regions become images.
    drawer->loadTextureAtlas(new unsigned char[16], 4, 0, &atlas);
    EXPECT_EQ(drawer->getImageInfo(L"tile"), nullptr);
    EXPECT_TRUE(log.contains("sheet Its size is 4x0"));

    drawer->beginFrame();
    // Drawing a name that was never loaded draws nothing and does not create an entry.
    drawer->drawImage(L"never-loaded", TwoFloats(0.0f, 0.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    EXPECT_EQ(drawer->getImageInfo(L"never-loaded"), nullptr);
    EXPECT_EQ(screen().countLit(), 0);
    drawer->releaseImage(L"never-loaded");
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Could not find image never-loaded to release.")));
}

TEST_P(ImageTest, AtlasRegionsBecomeImagesAndAreReleasedTogether) {
    if (!start())
        return;
    // Region positions and sizes are fractions of the atlas texture. A region left at zero for x
    // and y starts at the texture's top-left.
    std::vector<AtlasRegion> regions(2);
    regions[0].name = L"left";
    regions[0].textureName = L"sheet";
    regions[0].width = 0.5f;
    regions[0].height = 0.5f;
    regions[1].name = L"right";
    regions[1].textureName = L"sheet";
    regions[1].x = 0.5f;
    regions[1].y = 0.25f;
    regions[1].width = 0.25f;
    regions[1].height = 0.125f;
    TestAtlas atlas(regions);
    LogWatch padding;
    // Left half red, right half green.
    drawer->loadTextureAtlas(makePixels(512, 2048,
                                        [](int x, int) {
                                            return x < 256 ? std::vector<int>{255, 0, 0, 255}
                                                           : std::vector<int>{0, 255, 0, 255};
                                        })
                                 .pixels,
                             512, 2048, &atlas);
    EXPECT_FALSE(padding.contains("not power-of-two"));
    const ImageInfo& right = info(L"right");
    // Region sizes become pixels of the texture: 0.25 x 512 = 128 wide and 0.125 x 2048 = 256
    // tall. Both regions share the one texture.
    EXPECT_FLOAT_EQ(right.width, 128.0f);
    EXPECT_FLOAT_EQ(right.height, 256.0f);
    EXPECT_FLOAT_EQ(right.uLeft, 0.5f);
    EXPECT_FLOAT_EQ(right.vTop, 0.25f);
    EXPECT_FLOAT_EQ(right.uSize, 0.25f);
    EXPECT_FLOAT_EQ(right.vSize, 0.125f);
    EXPECT_EQ(info(L"left").texture, right.texture);

    drawer->beginFrame();
    // "left" is 256 x 1024 and at scale 0.25 draws 64 x 256; its u range 0..0.5 is the red half.
    // "right" at scale 0.5 draws 64 x 128 from x 200, so x 266 is past it; its u range 0.5..0.75
    // lies in the green half.
    drawer->drawImage(L"left", TwoFloats(0.0f, 0.0f), TwoFloats(0.25f, 0.25f), white, 1.0f);
    drawer->drawImage(L"right", TwoFloats(200.0f, 0.0f), TwoFloats(0.5f, 0.5f), white, 1.0f);
    const Screen s = screen();
    expectColour(s, 32, 128, Rgb{255, 0, 0});
    expectColour(s, 232, 64, Rgb{0, 255, 0});
    expectDark(s, 266, 64);

    LogWatch log;
    // Releasing one region of the atlas removes every region that shares its texture.
    drawer->releaseImage(L"right");
    EXPECT_EQ(drawer->getImageInfo(L"right"), nullptr);
    EXPECT_EQ(drawer->getImageInfo(L"left"), nullptr);
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Image right released.")));
}

TEST_P(ImageTest, CanSupportAnswersKnownFeaturesAndLogsNothingForOthers) {
    if (!start())
        return;
    LogWatch log;
    // Numbers outside the known features answer false and log nothing; known features log their
    // answer.
    EXPECT_FALSE(drawer->canSupport(3));
    EXPECT_FALSE(drawer->canSupport(-1));
    EXPECT_FALSE(log.contains("canSupport"));
    EXPECT_TRUE(drawer->canSupport(Drawer::FrameBuffer));
    EXPECT_TRUE(log.contains(tagged(GetParam(), "canSupport(FrameBuffer): 1")));
    EXPECT_TRUE(drawer->canSupport(Drawer::Shaders));
    EXPECT_TRUE(log.contains(tagged(GetParam(), "canSupport(Shaders): 1")));
}

TEST_P(ImageTest, GradientRunsFromTheTopColourToTheBottomColour) {
    if (!start())
        return;
    drawer->beginFrame();
    // The two colour arguments are the top and bottom colours across the 100-pixel height, each at
    // alpha 1.
    drawer->fillGradientRect(TwoFloats(100.0f, 100.0f), TwoFloats(100.0f, 100.0f), red, blue, 1.0f,
                             1.0f);
    const Screen s = screen();
    // Rows are sampled at their centres. The first row is half a row toward blue (253, 0, 2), the
    // last half a row short of it, and row 150 is about midway (127, 0, 128). Rows 99 and 200 lie
    // outside the rectangle.
    expectColour(s, 150, 100, Rgb{253, 0, 2}, 4);
    expectColour(s, 150, 199, Rgb{2, 0, 253}, 4);
    expectColour(s, 150, 150, Rgb{127, 0, 128}, 4);
    expectDark(s, 150, 99);
    expectDark(s, 150, 200);
}

TEST_P(ImageTest, BatchedImagesAreDrawnByTheTimeTheBatchIsDrawn) {
    if (!start())
        return;
    loadImage(solidPixels(4, 4, 255, 255, 255, 255), L"white");
    drawer->beginFrame();
    drawer->batchImage(L"white", TwoFloats(100.0f, 100.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    const TwoFloats corners[4] = {TwoFloats(300.0f, 100.0f), TwoFloats(300.0f, 200.0f),
                                  TwoFloats(400.0f, 100.0f), TwoFloats(400.0f, 200.0f)};
    // The four corners span 300..400 each way, so the quad covers 100 x 100 pixels. The batched
    // image covers 40 x 40, hence 1600 + 10000 lit pixels.
    drawer->batchImageQuad(L"white", corners, green, 1.0f);
    drawer->drawBatch();
    drawer->clearBatch();
    const Screen s = screen();
    expectColour(s, 120, 120, Rgb{255, 255, 255});
    expectColour(s, 350, 150, Rgb{0, 255, 0});
    EXPECT_NEAR(s.countLit(), 40 * 40 + 100 * 100, 4);
}

INSTANTIATE_FOR_BOTH_DRAWERS(ImageTest);

// ---------------------------------------------------------------------------
// The frame-buffer image

using FrameBufferTest = DrawerTest;

TEST_P(FrameBufferTest, WhatIsDrawnInsideShowsAtTheSamePlaceAndStays) {
    if (!start())
        return;
    const std::wstring name = drawer->getFrameBufferImageName();
    // The frame-buffer image has a fixed name, covers the whole 1280 x 720 drawing area, and spans
    // its whole texture.
    EXPECT_EQ(name, L"-frame-buffer-image-");
    const ImageInfo& image = info(name);
    EXPECT_FLOAT_EQ(image.width, 1280.0f);
    EXPECT_FLOAT_EQ(image.height, 720.0f);
    EXPECT_FLOAT_EQ(image.uLeft, 0.0f);
    EXPECT_FLOAT_EQ(image.vTop, 0.0f);
    EXPECT_FLOAT_EQ(image.uSize, 1.0f);
    EXPECT_FLOAT_EQ(image.vSize, 1.0f);

    drawer->beginFrame();
    drawer->beginFrameBuffer();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(1280.0f, 720.0f), black, 1.0f);
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(10.0f, 10.0f), red, 1.0f);
    drawer->fillRect(TwoFloats(1000.0f, 600.0f), TwoFloats(20.0f, 30.0f), green, 1.0f);
    drawer->endFrameBuffer();
    // Straight to the screen again after the frame buffer.
    drawer->fillRect(TwoFloats(500.0f, 0.0f), TwoFloats(10.0f, 10.0f), blue, 1.0f);
    Screen s = screen();
    expectColour(s, 505, 5, Rgb{0, 0, 255});
    expectDark(s, 5, 5);
    drawer->endFrame();

    // Two frames drawing the stored image both show its contents, so they stay after the frame in
    // which they were drawn. The blue square was never in the buffer, so (505, 5) is dark.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        drawer->beginFrame();
        drawer->drawImage(name, TwoFloats(0.0f, 0.0f), unitScale, white, 1.0f);
        s = screen();
        drawer->endFrame();
        expectColour(s, 5, 5, Rgb{255, 0, 0});
        // The green rectangle spans x 1000..1020 and y 600..630, so y 598 and 632 fall just
        // outside it.
        expectColour(s, 1010, 615, Rgb{0, 255, 0});
        expectDark(s, 1010, 598);
        expectDark(s, 1010, 632);
        expectDark(s, 640, 360);
        expectDark(s, 505, 5);
    }

    LogWatch log;
    // The frame-buffer image refuses release and stays available.
    drawer->releaseImage(name);
    EXPECT_NE(drawer->getImageInfo(name), nullptr);
    EXPECT_TRUE(log.contains(
        tagged(GetParam(),
               "Image -frame-buffer-image- belongs to the frame buffer and is not released.")));
}

INSTANTIATE_FOR_BOTH_DRAWERS(FrameBufferTest);

// ---------------------------------------------------------------------------
// Lines

using LineTest = DrawerTest;

TEST_P(LineTest, LineIsEightUnitsWideWithSoftEdges) {
    if (!start())
        return;
    drawer->beginFrame();
    // Not loaded: "-default-line-" stands in.
    drawer->drawLine(L"no-such-line", TwoFloats(100.0f, 100.0f), TwoFloats(300.0f, 100.0f), white,
                     1.0f);
    drawer->drawLine(L"-default-line-", TwoFloats(500.0f, 100.0f), TwoFloats(500.0f, 300.0f), red,
                     1.0f);
    const Screen s = screen();
    // The picture's alphas across the line: 2, 33, 192, 255, 255, 192, 33, 2.
    expectLit(s, 200, 99, 245);
    // The 8-pixel line centred on y = 100 covers rows 96..103. Rows 99 and 100 are fully lit and
    // rows 98 and 101 sit near 192. Rows 95 and 104 lie outside, and so do x 98 and 302, two
    // pixels past the ends: nothing is drawn beyond the endpoints.
    expectLit(s, 200, 100, 245);
    EXPECT_NEAR(s.at(200, 98).maxChannel(), 192, 12);
    EXPECT_NEAR(s.at(200, 101).maxChannel(), 192, 12);
    expectDark(s, 200, 95, 3);
    expectDark(s, 200, 104, 3);
    expectDark(s, 98, 100, 3);
    expectDark(s, 302, 100, 3);
    expectColour(s, 499, 200, Rgb{255, 0, 0}, 10);
    expectDark(s, 495, 200, 3);
    expectDark(s, 504, 200, 3);
}

TEST_P(LineTest, DegenerateLinesAndBandsDrawNothing) {
    if (!start())
        return;
    LogWatch log;
    drawer->beginFrame();
    // A zero-length line, a single point and an empty list each draw nothing.
    drawer->drawLine(L"", TwoFloats(200.0f, 200.0f), TwoFloats(200.0f, 200.0f), white, 1.0f);
    drawer->drawConnectedLines(L"", {TwoFloats(100.0f, 100.0f)}, {10.0f}, {white}, {1.0f});
    drawer->drawConnectedLines(L"", {}, {}, {}, {});
    const std::vector<TwoFloats> points = {TwoFloats(100.0f, 300.0f), TwoFloats(200.0f, 300.0f),
                                           TwoFloats(400.0f, 300.0f), TwoFloats(500.0f, 300.0f)};
    const std::vector<Colour> colours(4, white);
    const std::vector<float> alphas(4, 1.0f);
    // The width, colour and alpha vectors must each have one entry per point. Three widths for
    // four points draws nothing and logs the counts, and so does a single alpha in the batched
    // call.
    drawer->drawConnectedLines(L"", points, {10.0f, 10.0f, 10.0f}, colours, alphas);
    drawer->batchConnectedLines(L"-default-line-", points, std::vector<float>(4, 10.0f), colours,
                                {1.0f});
    drawer->drawBatch();
    drawer->clearBatch();
    // `countLit(0)` counts any pixel that is not pure black, so even a faint edge would fail this
    // check.
    EXPECT_EQ(screen().countLit(0), 0);
    EXPECT_TRUE(log.contains(tagged(
        GetParam(),
        "drawConnectedLines(): 4 points but 3 widths, 4 colours and 4 alphas; nothing drawn.")));
    EXPECT_TRUE(log.contains("batchConnectedLines(): 4 points but 4 widths, 4 colours and 1 "
                             "alphas; nothing drawn."));

    // The same band with every vector full is drawn.
    drawer->drawConnectedLines(L"", points, std::vector<float>(4, 10.0f), colours, alphas);
    // With every vector four long, the band is drawn; (300, 300) lies on its middle segment,
    // 200..400.
    expectLit(screen(), 300, 300);
}

INSTANTIATE_FOR_BOTH_DRAWERS(LineTest);

// ---------------------------------------------------------------------------
// Transforms, viewports and frames

using TransformTest = DrawerTest;

TEST_P(TransformTest, TransformsMoveLaterDrawsUntilTheNextFrame) {
    if (!start())
        return;
    const TwoFloats square(10.0f, 10.0f);

    drawer->beginFrame();
    // The translation applies to later draws in this frame only; the next `beginFrame` starts
    // without it.
    drawer->translate(TwoFloats(100.0f, 50.0f));
    drawer->fillRect(TwoFloats(0.0f, 0.0f), square, white, 1.0f);
    Screen s = screen();
    drawer->endFrame();
    expectLit(s, 105, 55);
    expectDark(s, 5, 5);

    drawer->beginFrame();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), square, white, 1.0f);
    s = screen();
    drawer->endFrame();
    expectLit(s, 5, 5);
    expectDark(s, 105, 55);

    drawer->beginFrame();
    drawer->scale(TwoFloats(2.0f, 3.0f));
    // Scale (2, 3) maps the 10 x 10 square at (10, 10) to x 20..40 and y 30..60. (15, 15) lies
    // before it, (42, 45) to its right and (30, 62) below it.
    drawer->fillRect(TwoFloats(10.0f, 10.0f), square, white, 1.0f);
    s = screen();
    drawer->endFrame();
    expectLit(s, 21, 31);
    expectLit(s, 38, 58);
    expectDark(s, 15, 15);
    expectDark(s, 42, 45);
    expectDark(s, 30, 62);

    drawer->beginFrame();
    // A quarter turn clockwise about the centre of the drawing area.
    drawer->rotate(halfPi, TwoFloats(640.0f, 360.0f));
    // Relative to the centre, the square covers x +100..120 and y 0..20. A quarter turn clockwise
    // with y pointing down takes (dx, dy) to (-dy, dx): x 620..640 and y 460..480, which contains
    // (630, 470) and leaves its old place dark. The 20 x 20 square gives about 400 lit pixels.
    drawer->fillRect(TwoFloats(740.0f, 360.0f), TwoFloats(20.0f, 20.0f), white, 1.0f);
    s = screen();
    drawer->endFrame();
    expectLit(s, 630, 470);
    expectDark(s, 750, 370);
    EXPECT_NEAR(s.countLit(), 400, 42);
}

TEST_P(TransformTest, SubViewportShowsItsRectangleInItsOwnUnits) {
    if (!start())
        return;
    drawer->beginFrame();
    // The arguments are the sub-area's top-left corner and size in drawing units; this one is the
    // lower-right quarter, which the 640 x 360 fill covers exactly.
    drawer->setSubViewport(TwoFloats(640.0f, 360.0f), TwoFloats(640.0f, 360.0f));
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(640.0f, 360.0f), white, 1.0f);
    drawer->resetViewport();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(10.0f, 10.0f), red, 1.0f);
    // Inside, coordinates run from the sub-area's top-left corner.
    drawer->setSubViewport(TwoFloats(0.0f, 360.0f), TwoFloats(320.0f, 180.0f));
    // Within the sub-area the units stay the drawing area's own: the 160 x 90 fill covers x 0..160
    // and y 360..450, half the 320 x 180 area each way. So (162, 400) and (80, 452) stay dark.
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(160.0f, 90.0f), green, 1.0f);
    drawer->resetViewport();
    const Screen s = screen();
    expectColour(s, 960, 540, Rgb{255, 255, 255});
    expectColour(s, 641, 361, Rgb{255, 255, 255});
    expectDark(s, 638, 540);
    expectDark(s, 960, 358);
    expectColour(s, 5, 5, Rgb{255, 0, 0});
    expectColour(s, 5, 365, Rgb{0, 255, 0});
    expectColour(s, 158, 448, Rgb{0, 255, 0});
    expectDark(s, 162, 400);
    expectDark(s, 80, 452);
}

TEST_P(TransformTest, FramesClearUnlessClearingIsOff) {
    if (!start())
        return;
    drawer->beginFrame();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(100.0f, 100.0f), red, 1.0f);
    drawer->endFrame();
    // With clearing off, the next `beginFrame` leaves the red square; turning it on again gives
    // exact black at the same spot.
    drawer->setClearEachFrame(false);
    drawer->beginFrame();
    expectColour(screen(), 50, 50, Rgb{255, 0, 0});
    drawer->endFrame();
    drawer->setClearEachFrame(true);
    drawer->beginFrame();
    expectDark(screen(), 50, 50, 0);
    drawer->endFrame();
}

INSTANTIATE_FOR_BOTH_DRAWERS(TransformTest);

// ---------------------------------------------------------------------------
// Shaders

using ShaderTest = DrawerTest;

TEST_P(ShaderTest, ShaderThatFailsIsNotKeptAndAWorkingOneDraws) {
    if (!start())
        return;
    LogWatch log;
    // The vertex shader fails to compile, and the name is not stored, so `loadShader` returns
    // false.
    EXPECT_FALSE(drawer->loadShader(L"this is not a shader", L"nor is this", L"level"));
    EXPECT_TRUE(
        log.contains(tagged(GetParam(), "loadShader(); Could not compile Vertex shader level")));
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Shader level not loaded.")));

    // The failed one was not stored, so the name is free for a working one.
    EXPECT_TRUE(drawer->loadShader(GetParam()->levelVertexShader, GetParam()->levelFragmentShader,
                                   L"level"));
    EXPECT_FALSE(log.contains("Shader level is already loaded"));
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Shader level loaded.")));

    drawer->beginFrame();
    drawer->setShader(L"level");
    drawer->addUniform(L"level");
    // The level shader ignores the red: it draws grey at the uniform's level, here 0.5, giving
    // 128. After `setShader("")` the same red stays red.
    drawer->setUniform(L"level", 0.5f);
    drawer->fillRect(TwoFloats(100.0f, 100.0f), TwoFloats(50.0f, 50.0f), red, 1.0f);
    drawer->setShader(L"");
    drawer->fillRect(TwoFloats(300.0f, 100.0f), TwoFloats(50.0f, 50.0f), red, 1.0f);
    const Screen s = screen();
    expectColour(s, 125, 125, Rgb{128, 128, 128});
    expectColour(s, 325, 125, Rgb{255, 0, 0});

    drawer->releaseShader(L"level");
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Shader level released.")));
    // The first release removes the shader, so the second one finds nothing and logs that.
    drawer->releaseShader(L"level");
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Could not find shader level to release.")));
}

TEST_P(ShaderTest, ShaderThatDoesNotLinkIsNotKept) {
    if (!start())
        return;
    LogWatch log;
    // Each compiles; together they do not link, as the fragment shader
    // lacks its main.
    const std::wstring noMain = L"#version 110\nuniform float level;\nvoid helper() {}\n";
    EXPECT_FALSE(drawer->loadShader(GetParam()->levelVertexShader, noMain, L"unlinked"));
    EXPECT_TRUE(log.contains(tagged(GetParam(), "loadShader(); Could not link shader unlinked")));
    // The unlinked shader was never stored, so there is nothing to release under its name.
    drawer->releaseShader(L"unlinked");
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Could not find shader unlinked to release.")));
}

INSTANTIATE_FOR_BOTH_DRAWERS(ShaderTest);

// ---------------------------------------------------------------------------
// Fonts and text

class TextTest : public DrawerTest {
protected:
    bool startWithFont(float size = 32.0f) {
        if (!start())
            return false;
        // Whether the font loaded is judged by its "A" glyph image.
        drawer->loadFont(fontFile, size, fontName);
        if (drawer->getImageInfo(std::wstring(fontName) + L"A") == nullptr) {
            ADD_FAILURE() << "the font did not load";
            return false;
        }
        return true;
    }

    // The rectangle the glyph images of a layout cover at a position.
    void expectedBounds(const TextLayout& layout, const TwoFloats& position, float scale,
                        float* left, float* top, float* right, float* bottom) {
        bool first = true;
        for (const GlyphPlacement& placement : layout.placements) {
            const ImageInfo* image = drawer->getImageInfo(placement.imageName);
            ASSERT_NE(image, nullptr);
            // Glyphs without a picture, such as the space, take no part in the bounds. The first
            // glyph with a picture seeds all four edges.
            if (image->width <= 0.0f || image->height <= 0.0f)
                continue;
            const float x0 = position.x + placement.x;
            const float y0 = position.y + placement.y;
            const float x1 = x0 + image->width * scale;
            const float y1 = y0 + image->height * scale;
            *left = first ? x0 : std::min(*left, x0);
            *top = first ? y0 : std::min(*top, y0);
            *right = first ? x1 : std::max(*right, x1);
            *bottom = first ? y1 : std::max(*bottom, y1);
            first = false;
        }
    }
};

TEST_P(TextTest, GlyphsLandWhereTheLayoutPutsThem) {
    if (!startWithFont())
        return;
    TextLayout layout;
    drawer->beginFrame();
    drawer->drawTextCached(L"Hello, AVAW", fontName, layout, TwoFloats(100.0f, 200.0f), 2000.0f,
                           TextLayout::Left, 1.0f, white, 1.0f);
    // The 11 placements are one for each character of "Hello, AVAW", the space included.
    ASSERT_EQ(layout.placements.size(), 11u);
    Screen s = screen();
    drawer->endFrame();

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    expectedBounds(layout, TwoFloats(100.0f, 200.0f), 1.0f, &left, &top, &right, &bottom);
    int litLeft = 0;
    int litTop = 0;
    int litRight = 0;
    int litBottom = 0;
    ASSERT_TRUE(s.litBounds(&litLeft, &litTop, &litRight, &litBottom));
    // The baseline is y = 200: glyphs stand on it.
    EXPECT_LT(top, 200.0f);
    // The lit pixels lie within a pixel of the glyph pictures' union, and span at least 90% of its
    // width and 80% of its height, since the pictures may have empty margins.
    EXPECT_GE(litLeft, std::floor(left) - 1);
    EXPECT_GE(litTop, std::floor(top) - 1);
    EXPECT_LE(litRight, std::ceil(right) + 1);
    EXPECT_LE(litBottom, std::ceil(bottom) + 1);
    EXPECT_GT(litRight - litLeft, (right - left) * 0.9f);
    EXPECT_GT(litBottom - litTop, (bottom - top) * 0.8f);

    // drawText puts the same glyphs at the same places.
    drawer->beginFrame();
    drawer->drawText(L"Hello, AVAW", fontName, TwoFloats(100.0f, 200.0f), 2000.0f, TextLayout::Left,
                     1.0f, white, 1.0f);
    const Screen again = screen();
    drawer->endFrame();
    int differing = 0;
    // `drawText` is compared pixel by pixel with `drawTextCached` over the lit rectangle, allowing
    // a distance of 2.
    for (int y = litTop; y <= litBottom; ++y)
        for (int x = litLeft; x <= litRight; ++x)
            if (s.at(x, y).distance(again.at(x, y)) > 2)
                ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(again.countLit(), s.countLit());
}

TEST_P(TextTest, ScaleMultipliesEveryMetric) {
    if (!startWithFont())
        return;
    int bounds[2][4];
    for (int pass = 0; pass < 2; ++pass) {
        drawer->beginFrame();
        drawer->drawText(L"Wave", fontName, TwoFloats(100.0f, 300.0f), 2000.0f, TextLayout::Left,
                         pass == 0 ? 1.0f : 2.0f, white, 1.0f);
        ASSERT_TRUE(screen().litBounds(&bounds[pass][0], &bounds[pass][1], &bounds[pass][2],
                                       &bounds[pass][3]));
        drawer->endFrame();
    }
    // At scale 2 the lit width and height are twice those at scale 1, within 4 pixels. "Wave" has
    // no descenders, so both bottoms lie near the baseline.
    EXPECT_NEAR(bounds[1][2] - bounds[1][0], 2 * (bounds[0][2] - bounds[0][0]), 4);
    EXPECT_NEAR(bounds[1][3] - bounds[1][1], 2 * (bounds[0][3] - bounds[0][1]), 4);
    // Both stand on the baseline at y = 300.
    EXPECT_NEAR(bounds[0][3], 300, 3);
    EXPECT_NEAR(bounds[1][3], 300, 5);
}

TEST_P(TextTest, CachedLayoutIsDrawnUnchangedWhateverTextFollows) {
    if (!startWithFont())
        return;
    TextLayout layout;
    drawer->beginFrame();
    drawer->drawTextCached(L"First", fontName, layout, TwoFloats(50.0f, 100.0f), 2000.0f,
                           TextLayout::Left, 1.0f, white, 1.0f);
    const Screen first = screen();
    drawer->endFrame();
    drawer->beginFrame();
    // The layout filled by the first call is drawn as it stands, so the five placements of "First"
    // give identical bytes despite the new text.
    drawer->drawTextCached(L"Something else", fontName, layout, TwoFloats(50.0f, 100.0f), 2000.0f,
                           TextLayout::Left, 1.0f, white, 1.0f);
    const Screen second = screen();
    drawer->endFrame();
    EXPECT_EQ(layout.placements.size(), 5u);
    EXPECT_GT(first.countLit(), 100);
    EXPECT_EQ(first.bytes(), second.bytes());

    // A font that is not loaded draws nothing and leaves a layout empty.
    TextLayout untouched;
    drawer->beginFrame();
    // With no font under that name, the layout stays empty and neither call draws.
    drawer->drawTextCached(L"Nothing", L"NoFont", untouched, TwoFloats(50.0f, 100.0f), 2000.0f,
                           TextLayout::Left, 1.0f, white, 1.0f);
    drawer->drawText(L"Nothing", L"NoFont", TwoFloats(50.0f, 100.0f), 2000.0f, TextLayout::Left,
                     1.0f, white, 1.0f);
    EXPECT_TRUE(untouched.placements.empty());
    EXPECT_EQ(screen().countLit(0), 0);
    drawer->endFrame();
}

TEST_P(TextTest, MissingGlyphsJoinTheFontPictureThenStartANewOne) {
    if (!startWithFont(16.0f))
        return;
    const std::wstring font(fontName);
    // The texture holding the font's first glyphs; é, loaded on first use, joins it.
    const std::uint32_t firstTexture = info(font + L"A").texture;
    drawer->beginFrame();
    drawer->drawText(L"\u00e9", fontName, TwoFloats(100.0f, 100.0f), 2000.0f, TextLayout::Left,
                     1.0f, white, 1.0f);
    EXPECT_GT(screen().countLit(), 10);
    drawer->endFrame();
    EXPECT_EQ(info(font + L"\u00e9").texture, firstTexture);

    // Keep adding characters until the picture is full.
    DebugLog::getInstance()->setEnabled(false);
    std::wstring newGlyph;
    // Draws one character at a time, from 0x100 up, until a glyph lands in a texture other than
    // the first. With the debug log disabled, these loads write nothing to it.
    for (wchar_t c = 0x100; c < 0x1400 && newGlyph.empty(); ++c) {
        drawer->drawText(std::wstring(1, c), fontName, TwoFloats(100.0f, 100.0f), 2000.0f,
                         TextLayout::Left, 1.0f, white, 1.0f);
        const ImageInfo* image = drawer->getImageInfo(font + c);
        if (image != nullptr && image->texture != firstTexture)
            newGlyph = font + c;
    }
    ASSERT_FALSE(newGlyph.empty()) << "the first picture never filled up";
    const std::uint32_t secondTexture = info(newGlyph).texture;
    // Later glyphs go into the new picture; the old ones still draw.
    drawer->drawText(L"\u4e00", fontName, TwoFloats(100.0f, 100.0f), 2000.0f, TextLayout::Left,
                     1.0f, white, 1.0f);
    EXPECT_EQ(info(font + L"\u4e00").texture, secondTexture);
    drawer->beginFrame();
    drawer->drawText(L"A", fontName, TwoFloats(100.0f, 100.0f), 2000.0f, TextLayout::Left, 1.0f,
                     white, 1.0f);
    // "A" (first texture) at x 100 and the new glyph (second texture) at x 300 both draw in one
    // frame. The lit bounds must then run from before x 150 to past x 300.
    drawer->drawText(newGlyph.substr(font.size()), fontName, TwoFloats(300.0f, 100.0f), 2000.0f,
                     TextLayout::Left, 1.0f, white, 1.0f);
    const Screen s = screen();
    drawer->endFrame();
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(s.litBounds(&l, &t, &r, &b));
    EXPECT_LT(l, 150);
    EXPECT_GT(r, 300);

    // Releasing the font takes the glyphs of both pictures with it.
    drawer->releaseFont(fontName);
    EXPECT_EQ(drawer->getImageInfo(font + L"A"), nullptr);
    EXPECT_EQ(drawer->getImageInfo(newGlyph), nullptr);
    EXPECT_EQ(drawer->getImageInfo(font + L"\u00e9"), nullptr);
}

TEST_P(TextTest, FontNamesAndGlyphImagesAreProtected) {
    if (!startWithFont())
        return;
    const std::wstring glyphA = std::wstring(fontName) + L"A";
    const float width = info(glyphA).width;
    LogWatch log;
    // Loading another font under a name already in use is ignored, so "A" keeps its 32-point
    // width.
    drawer->loadFont(L"Prociono", 64.0f, fontName);
    EXPECT_TRUE(
        log.contains(tagged(GetParam(), "Font TestFont is already loaded; the first is kept.")));
    EXPECT_FLOAT_EQ(info(glyphA).width, width);

    // Glyph images are refused by `releaseImage` and still draw; only `releaseFont` removes them.
    drawer->releaseImage(glyphA);
    EXPECT_NE(drawer->getImageInfo(glyphA), nullptr);
    EXPECT_TRUE(log.contains("is a glyph of a font and is not released"));
    drawer->beginFrame();
    drawer->drawText(L"A", fontName, TwoFloats(100.0f, 100.0f), 2000.0f, TextLayout::Left, 1.0f,
                     white, 1.0f);
    EXPECT_GT(screen().countLit(), 50);
    drawer->endFrame();

    drawer->releaseFont(fontName);
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Font TestFont released.")));
    EXPECT_EQ(drawer->getImageInfo(glyphA), nullptr);
    drawer->beginFrame();
    drawer->drawText(L"A", fontName, TwoFloats(100.0f, 100.0f), 2000.0f, TextLayout::Left, 1.0f,
                     white, 1.0f);
    EXPECT_EQ(screen().countLit(0), 0);
    drawer->endFrame();
    // After the font is released, a second release only logs that it is not found.
    drawer->releaseFont(fontName);
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Could not find font TestFont to release.")));

    // A font file that does not exist logs and creates no glyph images.
    drawer->loadFont(L"NoSuchFontAnywhere", 20.0f, L"Missing");
    EXPECT_TRUE(log.contains("doesn't exist."));
    EXPECT_EQ(drawer->getImageInfo(L"MissingA"), nullptr);
}

// A context that takes only small pictures: the capitals of a 72-point font
// are too large for ten to a row, so the font loads without them and text
// draws the rest; text drawn every frame asks for a left-out glyph once.
TEST_P(TextTest, GlyphsTooLargeForTheContextAreLeftOutAndAskedForOnce) {
    if (!start())
        return;
    const int contextSide = FontAtlas::getMaxPictureSide();
    EXPECT_GE(contextSide, 1024);
    // The picture side is capped at 512 only while this font loads, then set back to the context's
    // own size.
    FontAtlas::setMaxPictureSide(512);
    LogWatch log;
    drawer->loadFont(fontFile, 72.0f, fontName);
    FontAtlas::setMaxPictureSide(contextSide);
    const std::wstring font(fontName);
    EXPECT_TRUE(log.contains("FreetypeFontAtlas: Glyph too large for the atlas: A"));
    EXPECT_TRUE(log.contains(tagged(GetParam(), "Font TestFont loaded.")));
    EXPECT_EQ(drawer->getImageInfo(font + L"A"), nullptr);
    ASSERT_NE(drawer->getImageInfo(font + L"a"), nullptr);

    LogWatch frames;
    int lit[3] = {0, 0, 0};
    for (int frame = 0; frame < 3; ++frame) {
        TextLayout layout;
        drawer->beginFrame();
        drawer->drawText(L"aAa", fontName, TwoFloats(100.0f, 200.0f), 2000.0f, TextLayout::Left,
                         1.0f, white, 1.0f);
        drawer->drawTextCached(L"aAa", fontName, layout, TwoFloats(100.0f, 400.0f), 2000.0f,
                               TextLayout::Left, 1.0f, white, 1.0f);
        // "aAa" gives only two placements: the left-out "A" is skipped, and the two "a" glyphs
        // still draw.
        EXPECT_EQ(layout.placements.size(), 2u);
        lit[frame] = screen().countLit();
        drawer->endFrame();
    }
    EXPECT_GT(lit[0], 400);
    EXPECT_EQ(lit[1], lit[0]);
    EXPECT_EQ(lit[2], lit[0]);
    // Over three frames of two draws each, the left-out glyph is asked for only once, and the lit
    // count stays the same in every frame.
    EXPECT_EQ(frames.count("Loading missing glyph"), 1) << frames.text();
    EXPECT_EQ(
        frames.count(tagged(GetParam(), "Could not load missing glyph: A for font: TestFont")), 1);
}

INSTANTIATE_FOR_BOTH_DRAWERS(TextTest);
