// Pixel cases every drawer must pass alike: each runs against every drawer
// factory the suite is instantiated with.
#include "drawing/TextLayout.h"
#include "tests/common/TestLog.h"
#include "tests/drawing/GLTestSupport.h"

#include <cmath>

namespace {

const Colour white(1.0f, 1.0f, 1.0f);
const Colour red(1.0f, 0.0f, 0.0f);
const Colour green(0.0f, 1.0f, 0.0f);
const Colour blue(0.0f, 0.0f, 1.0f);
const TwoFloats one(1.0f, 1.0f);
// A quarter turn in radians, which the rotations below turn clockwise on the screen.
constexpr float halfPi = 1.57079632679f;

struct RatioCase {
    const char* name;
    int windowWidth, windowHeight;
    int drawingWidth, drawingHeight;
    // KeepRatio, KeepWidth, or the plain value 2 that the "stretched" case passes.
    int ratioMode;
    // What the drawer reports, and the window rectangle (x, y from the top,
    // width, height) that shows the whole drawing area.
    float areaWidth, areaHeight;
    float shownX, shownY, shownWidth, shownHeight;
};

const RatioCase ratioCases[] = {
    {"same shape", 1280, 720, 1280, 720, AppSettings::KeepRatio, 1280, 720, 0, 0, 1280, 720},
    {"KeepRatio, bars above and below", 1280, 1024, 1280, 720, AppSettings::KeepRatio, 1280, 720, 0,
     152, 1280, 720},
    {"KeepRatio, bars left and right", 960, 540, 1024, 768, AppSettings::KeepRatio, 1024, 768, 120,
     0, 720, 540},
    {"KeepWidth, taller window", 1280, 1024, 1280, 720, AppSettings::KeepWidth, 1280, 1024, 0, 0,
     1280, 1024},
    {"KeepWidth, 1366 x 768", 1366, 768, 1280, 720, AppSettings::KeepWidth, 1280,
     1280.0f * 768.0f / 1366.0f, 0, 0, 1366, 768},
    {"stretched", 640, 480, 1280, 720, 2, 1280, 720, 0, 0, 640, 480},
};

TEST_P(DrawerPixelTest, RatioModesMapDrawingUnitsIntoTheWindow) {
    for (const RatioCase& c : ratioCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            open(c.windowWidth, c.windowHeight, c.drawingWidth, c.drawingHeight, c.ratioMode));
        EXPECT_FLOAT_EQ(d().getDrawingAreaSize().x, c.areaWidth);
        EXPECT_NEAR(d().getDrawingAreaSize().y, c.areaHeight, 1e-3f);
        EXPECT_EQ(d().getWindowSize().x, static_cast<float>(c.windowWidth));
        EXPECT_EQ(d().getWindowSize().y, static_cast<float>(c.windowHeight));

        const TwoFloats area = d().getDrawingAreaSize();
        d().beginFrame();
        // A grey of 0.25 reads back as 64 (0.25 * 255 = 63.75), which tells the drawing area apart
        // from the black bars.
        d().fillRect(TwoFloats(0, 0), area, Colour(0.25f, 0.25f, 0.25f), 1.0f);
        d().fillRect(TwoFloats(100, 100), TwoFloats(50, 50), white, 1.0f);
        Screen screen = fixture.finishFrame();

        // Drawing units map to window pixels through the shown rectangle: with bars left and
        // right, sx is 720 / 1024 = 0.703125, so x = 100 lands at round(120 + 70.3) = 190.
        const float sx = c.shownWidth / area.x;
        const float sy = c.shownHeight / area.y;
        auto windowX = [&](float x) { return static_cast<int>(std::lround(c.shownX + x * sx)); };
        auto windowY = [&](float y) { return static_cast<int>(std::lround(c.shownY + y * sy)); };
        // Just inside and just outside the square's corners.
        EXPECT_TRUE(near(screen.at(windowX(100) + 1, windowY(100) + 1), Rgb{255, 255, 255}));
        EXPECT_TRUE(near(screen.at(windowX(150) - 2, windowY(150) - 2), Rgb{255, 255, 255}));
        EXPECT_TRUE(near(screen.at(windowX(150) + 1, windowY(125)), Rgb{64, 64, 64}));
        EXPECT_TRUE(near(screen.at(windowX(125), windowY(100) - 2), Rgb{64, 64, 64}));
        // The drawing area fills exactly its part of the window: bars stay
        // black.
        EXPECT_TRUE(near(screen.at(windowX(1), windowY(1)), Rgb{64, 64, 64}));
        // The last pixel of the drawing area, to show it reaches the far corner of its part of the
        // window.
        EXPECT_TRUE(near(screen.at(windowX(area.x) - 1, windowY(area.y) - 1), Rgb{64, 64, 64}));
        if (c.shownY > 0) {
            // The rows just outside the shown rectangle, such as 151 and 872 for the 1024-high
            // window.
            EXPECT_TRUE(screen.isBlack(10, static_cast<int>(c.shownY) - 1));
            EXPECT_TRUE(screen.isBlack(10, static_cast<int>(c.shownY + c.shownHeight)));
        }
        if (c.shownX > 0) {
            EXPECT_TRUE(screen.isBlack(static_cast<int>(c.shownX) - 1, 10));
            EXPECT_TRUE(screen.isBlack(static_cast<int>(c.shownX + c.shownWidth), 10));
        }
        fixture.close();
    }
}

TEST_P(DrawerPixelTest, ReadScreenStartsAtTheBottomLeft) {
    ASSERT_TRUE(open());
    d().beginFrame();
    d().fillRect(TwoFloats(0, 719), TwoFloats(1, 1), Colour(1.0f, 0.5f, 0.0f), 1.0f);
    // Five bytes of 9 to begin with show that readScreen sizes the buffer itself to 1280 * 720 *
    // 3.
    std::vector<unsigned char> rgb(5, 9);
    d().readScreen(rgb);
    ASSERT_EQ(rgb.size(), 1280u * 720u * 3u);
    // Rows come from the bottom up, so the first three bytes are the pixel drawn at drawing y =
    // 719; the next pixel, never drawn, stays black.
    EXPECT_EQ(rgb[0], 255);
    EXPECT_NEAR(rgb[1], 128, 1);
    EXPECT_EQ(rgb[2], 0);
    EXPECT_EQ(rgb[3], 0);
    d().endFrame();
}

// Colours are premultiplied by their alpha and blended with (one, one minus
// source alpha).
TEST_P(DrawerPixelTest, ColoursArePremultipliedAndBlendedOver) {
    ASSERT_TRUE(open());
    // A half-covered white texel: (128, 128, 128, 128) premultiplied.
    d().loadSingleImage(solidPixels(16, 16, 128, 128, 128, 128), 16, 16, L"half");
    struct Case {
        const char* name;
        Colour background;
        void (*draw)(Drawer&);
        Rgb expected;
    };
    // Worked numbers: red at alpha 0.5 premultiplies to (0.5, 0, 0) and keeps half the background,
    // so over white it gives (1, 0.5, 0.5), that is 255, 128, 128. The tinted case multiplies the
    // 0.5 texel by red and by 0.5 to (0.25, 0, 0) with alpha 0.25, leaving 0.75 of green: 64, 191,
    // 0.
    const Case cases[] = {
        {"red at half over black", Colour(0, 0, 0),
         [](Drawer& d) { d.fillRect(TwoFloats(0, 0), TwoFloats(32, 32), red, 0.5f); },
         Rgb{128, 0, 0}},
        {"red at half over white", white,
         [](Drawer& d) { d.fillRect(TwoFloats(0, 0), TwoFloats(32, 32), red, 0.5f); },
         Rgb{255, 128, 128}},
        {"half-covered texel over green", green,
         [](Drawer& d) { d.drawImage(L"half", TwoFloats(0, 0), TwoFloats(2, 2), white, 1.0f); },
         Rgb{128, 255, 128}},
        {"tinted texel at half alpha over green", green,
         [](Drawer& d) { d.drawImage(L"half", TwoFloats(0, 0), TwoFloats(2, 2), red, 0.5f); },
         Rgb{64, 191, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d().beginFrame();
        // An opaque background for each case, so the blend starts from a known colour.
        d().fillRect(TwoFloats(0, 0), TwoFloats(1280, 720), c.background, 1.0f);
        c.draw(d());
        Screen screen = fixture.finishFrame();
        // The 16 x 16 picture drawn at scale 2 covers 32 x 32, so both probes are inside it.
        EXPECT_TRUE(near(screen.at(16, 1), c.expected));
        EXPECT_TRUE(near(screen.at(16, 16), c.expected));
    }
    // The gradient runs from opaque red at the top to nothing at the bottom.
    d().beginFrame();
    // Each end is premultiplied before it is interpolated, so the blue end at alpha 0 adds nothing
    // and halfway down gives (0.5, 0, 0), a red of 128; y = 330 lies below the 320-high rectangle.
    d().fillGradientRect(TwoFloats(0, 0), TwoFloats(32, 320), red, blue, 1.0f, 0.0f);
    Screen screen = fixture.finishFrame();
    EXPECT_TRUE(near(screen.at(16, 0), Rgb{255, 0, 0}, 4));
    EXPECT_TRUE(near(screen.at(16, 160), Rgb{128, 0, 0}, 4));
    EXPECT_TRUE(near(screen.at(16, 319), Rgb{0, 0, 0}, 4));
    EXPECT_TRUE(screen.isBlack(16, 330));
}

TEST_P(DrawerPixelTest, ImagesLandAtTheirPositionScaleAndTurn) {
    ASSERT_TRUE(open());
    d().loadSingleImage(halvesPixels(64, 32), 64, 32, L"halves");
    const Rgb redPixel{255, 0, 0};
    const Rgb bluePixel{0, 0, 255};
    const Rgb blackPixel{0, 0, 0};
    struct Probe {
        int x, y;
        Rgb colour;
    };
    struct Case {
        const char* name;
        void (*draw)(Drawer&);
        std::vector<Probe> probes;
    };
    // The halves picture is 64 x 32, left half red, right half blue. At scale (2, 3) it covers 100
    // to 228 across and 100 to 196 down, with the red ending at 164. Tiled three by two into 192 x
    // 64, each tile is 64 x 32, starting at x 100, 164 and 228 and at y 100 and 132.
    const std::vector<Case> cases = {
        {"drawImage at scale 1",
         [](Drawer& d) { d.drawImage(L"halves", TwoFloats(100, 100), one, white, 1.0f); },
         {{110, 110, redPixel},
          {150, 125, bluePixel},
          {170, 110, blackPixel},
          {110, 140, blackPixel},
          {98, 110, blackPixel}}},
        {"drawImage at scale (2, 3)",
         [](Drawer& d) {
             d.drawImage(L"halves", TwoFloats(100, 100), TwoFloats(2, 3), white, 1.0f);
         },
         {{110, 190, redPixel},
          {220, 190, bluePixel},
          {232, 150, blackPixel},
          {150, 200, blackPixel}}},
        {"drawImageRotated a quarter turn about its corner",
         [](Drawer& d) {
             d.drawImageRotated(L"halves", TwoFloats(100, 100), halfPi, TwoFloats(0, 0), one, white,
                                1.0f);
         },
         // The top edge now points down the screen: x from 68 to 100.
         {{90, 110, redPixel},
          {90, 150, bluePixel},
          {110, 110, blackPixel},
          {90, 170, blackPixel},
          {60, 110, blackPixel}}},
        {"drawImageRotated about its centre",
         [](Drawer& d) {
             // About its centre (32, 16) from (100, 100), the turned picture spans 116 to 148
             // across and 84 to 148 down, so 110 is left of it.
             d.drawImageRotated(L"halves", TwoFloats(100, 100), halfPi, TwoFloats(32, 16), one,
                                white, 1.0f);
         },
         // Centre (132, 116); the red half above it.
         {{132, 95, redPixel}, {132, 137, bluePixel}, {110, 116, blackPixel}}},
        {"drawSubImage of the right half",
         [](Drawer& d) {
             // The picture's right half, 32 x 32, drawn at scale 1: blue from 100 to 132.
             d.drawSubImage(L"halves", TwoFloats(100, 100), TwoFloats(0.5f, 0), TwoFloats(0.5f, 1),
                            one, white, 1.0f);
         },
         {{110, 110, bluePixel}, {128, 125, bluePixel}, {136, 110, blackPixel}}},
        {"drawTiledImage three across and twice down",
         [](Drawer& d) {
             d.drawTiledImage(L"halves", TwoFloats(100, 100), TwoFloats(192, 64), TwoFloats(0, 0),
                              TwoFloats(3, 2), white, 1.0f);
         },
         {{110, 110, redPixel},
          {150, 110, bluePixel},
          {174, 150, redPixel},
          {214, 150, bluePixel},
          {240, 110, redPixel},
          {280, 140, bluePixel},
          {300, 110, blackPixel}}},
        {"an image that was never loaded",
         [](Drawer& d) { d.drawImage(L"nothing", TwoFloats(100, 100), one, white, 1.0f); },
         {{110, 110, blackPixel}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d().beginFrame();
        c.draw(d());
        Screen screen = fixture.finishFrame();
        for (const Probe& probe : c.probes)
            EXPECT_TRUE(near(screen.at(probe.x, probe.y), probe.colour, 8))
                << "at " << probe.x << ", " << probe.y;
    }
    // A name that was never loaded draws nothing and has no image information.
    EXPECT_EQ(d().getImageInfo(L"nothing"), nullptr);
    // A tiled draw leaves the texture clamped for the next plain draw.
    d().beginFrame();
    d().drawTiledImage(L"halves", TwoFloats(0, 0), TwoFloats(64, 32), TwoFloats(0, 0),
                       TwoFloats(2, 1), white, 1.0f);
    // Stretched 8 times, the picture runs from 100 to 612 with the colours meeting at 356; the
    // probes at 101 and 610 sit at its two outer edges, where a texture still set to repeat would
    // blend in the opposite edge's colour.
    d().drawImage(L"halves", TwoFloats(100, 100), TwoFloats(8, 1), white, 1.0f);
    Screen screen = fixture.finishFrame();
    EXPECT_TRUE(near(screen.at(101, 110), redPixel, 8));
    EXPECT_TRUE(near(screen.at(610, 110), bluePixel, 8));
}

TEST_P(DrawerPixelTest, TransformsAndSubViewports) {
    ASSERT_TRUE(open());
    struct Case {
        const char* name;
        void (*draw)(Drawer&);
        int litX, litY, darkX, darkY;
    };
    // Worked rotation: the corner (700, 360) is 60 right of the centre, and a clockwise quarter
    // turn puts it 60 below, at (640, 420); the 10 x 10 square then spans 630 to 640 across and
    // 420 to 430 down. Scale (2, 3) moves the square at (10, 10) to 20 to 40 across and 30 to 60
    // down.
    const Case cases[] = {
        {"translate",
         [](Drawer& d) {
             d.translate(TwoFloats(100, 50));
             d.fillRect(TwoFloats(0, 0), TwoFloats(10, 10), white, 1.0f);
         },
         105, 55, 5, 5},
        {"scale doubles widths, triples heights",
         [](Drawer& d) {
             d.scale(TwoFloats(2, 3));
             d.fillRect(TwoFloats(10, 10), TwoFloats(10, 10), white, 1.0f);
         },
         38, 58, 15, 15},
        {"rotate a quarter turn clockwise about a centre",
         [](Drawer& d) {
             d.rotate(halfPi, TwoFloats(640, 360));
             d.fillRect(TwoFloats(700, 360), TwoFloats(10, 10), white, 1.0f);
         },
         635, 425, 705, 365},
        {"sub-viewport shows the bottom-right quarter",
         [](Drawer& d) {
             d.setSubViewport(TwoFloats(640, 360), TwoFloats(640, 360));
             d.fillRect(TwoFloats(0, 0), TwoFloats(640, 360), white, 1.0f);
             // The sub-viewport maps its own origin to its corner at (640, 360), so the full-size
             // fill lands exactly on the bottom-right quarter.
             d.resetViewport();
         },
         641, 361, 639, 359},
        {"sub-viewport of the whole area is the main viewport",
         [](Drawer& d) {
             d.setSubViewport(TwoFloats(0, 0), TwoFloats(1280, 720));
             d.fillRect(TwoFloats(10, 10), TwoFloats(10, 10), white, 1.0f);
             d.resetViewport();
             d.fillRect(TwoFloats(100, 100), TwoFloats(10, 10), white, 1.0f);
         },
         15, 15, 25, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d().beginFrame();
        c.draw(d());
        Screen screen = fixture.finishFrame();
        EXPECT_TRUE(near(screen.at(c.litX, c.litY), Rgb{255, 255, 255}));
        // Each dark probe sits where the shape would be without the transform or viewport, or just
        // beside it.
        EXPECT_TRUE(screen.isBlack(c.darkX, c.darkY));
    }
    // beginFrame starts from no transform again.
    d().beginFrame();
    // The last case left no transform behind, and the earlier ones left a translation, a scale and
    // a rotation, all of which this frame must have dropped.
    d().fillRect(TwoFloats(0, 0), TwoFloats(10, 10), white, 1.0f);
    Screen screen = fixture.finishFrame();
    EXPECT_TRUE(near(screen.at(5, 5), Rgb{255, 255, 255}));
}

TEST_P(DrawerPixelTest, TheFrameBufferImageKeepsWhatWasDrawnIntoIt) {
    ASSERT_TRUE(open());
    if (!d().canSupport(Drawer::FrameBuffer))
        GTEST_SKIP() << "no frame buffers here";
    const std::wstring name = d().getFrameBufferImageName();
    EXPECT_EQ(name, L"-frame-buffer-image-");
    const ImageInfo* info = d().getImageInfo(name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 1280.0f);
    EXPECT_EQ(info->height, 720.0f);
    EXPECT_EQ(info->uLeft, 0.0f);
    EXPECT_EQ(info->vTop, 0.0f);
    EXPECT_EQ(info->uSize, 1.0f);
    EXPECT_EQ(info->vSize, 1.0f);

    d().beginFrame();
    d().beginFrameBuffer();
    d().fillRect(TwoFloats(0, 0), TwoFloats(1280, 720), Colour(0, 0, 0), 1.0f);
    d().fillRect(TwoFloats(10, 10), TwoFloats(20, 20), red, 1.0f);
    d().fillRect(TwoFloats(100, 600), TwoFloats(10, 10), blue, 1.0f);
    d().endFrameBuffer();
    Screen first = fixture.finishFrame();
    // The frame buffer was filled with opaque black, so the red square showing nowhere on the
    // screen means the draws went to the picture.
    EXPECT_TRUE(first.isBlack(15, 15)) << "drawn into the picture, not the screen";

    // Two later frames show the picture without drawing into it again, in
    // the same orientation as it was drawn.
    for (int frame = 0; frame < 2; ++frame) {
        d().beginFrame();
        d().drawImage(name, TwoFloats(0, 0), one, white, 1.0f);
        d().drawImage(name, TwoFloats(200, 40), one, white, 1.0f);
        Screen screen = fixture.finishFrame();
        // A picture turned upside down would show its blue square at y 110 to 120, not at 605.
        EXPECT_TRUE(near(screen.at(15, 15), Rgb{255, 0, 0}));
        EXPECT_TRUE(near(screen.at(105, 605), Rgb{0, 0, 255}));
        EXPECT_TRUE(near(screen.at(215, 55), Rgb{255, 0, 0}));
        // Just beyond the 10 to 30 red square, where the picture holds its black fill.
        EXPECT_TRUE(screen.isBlack(40, 15));
        EXPECT_TRUE(screen.isBlack(15, 40));
    }
}

TEST_P(DrawerPixelTest, AtlasRegionsBecomeImagesAndGoTogether) {
    ASSERT_TRUE(open());
    // A 300 x 200 picture, left half red, right half blue, padded to 512 x 256.
    struct TwoRegions : TextureAtlas {
        // The two regions sit inline after the base, and regions points at them.
        AtlasRegion parts[2];
    } atlas;
    atlas.parts[0].name = L"left";
    atlas.parts[0].textureName = L"sheet";
    atlas.parts[0].width = 0.5f;
    atlas.parts[0].height = 1.0f;
    atlas.parts[1].name = L"right";
    atlas.parts[1].x = 0.5f;
    atlas.parts[1].width = 0.5f;
    atlas.parts[1].height = 0.5f;
    atlas.regions = atlas.parts;
    atlas.regionCount = 2;
    d().loadTextureAtlas(halvesPixels(300, 200), 300, 200, &atlas);

    const ImageInfo* left = d().getImageInfo(L"left");
    const ImageInfo* right = d().getImageInfo(L"right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Region sizes are fractions of the 300 x 200 picture: half across and all the way down give
    // 150 x 200. The texture is padded to 512 x 256, so u and v are measured against those sides,
    // for example 150 / 512.
    EXPECT_FLOAT_EQ(left->width, 150.0f);
    EXPECT_FLOAT_EQ(left->height, 200.0f);
    EXPECT_FLOAT_EQ(left->uSize, 150.0f / 512.0f);
    EXPECT_FLOAT_EQ(left->vSize, 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(right->uLeft, 150.0f / 512.0f);
    EXPECT_FLOAT_EQ(right->height, 100.0f);
    EXPECT_EQ(left->texture, right->texture);

    d().beginFrame();
    d().drawImage(L"left", TwoFloats(0, 0), one, white, 1.0f);
    d().drawImage(L"right", TwoFloats(400, 0), one, white, 1.0f);
    Screen screen = fixture.finishFrame();
    EXPECT_TRUE(near(screen.at(75, 100), Rgb{255, 0, 0}));
    EXPECT_TRUE(near(screen.at(475, 50), Rgb{0, 0, 255}));
    // The right region takes only the top half, 100 rows, so 110 rows down is past it.
    EXPECT_TRUE(screen.isBlack(475, 110));

    // Releasing one region releases the whole atlas.
    d().releaseImage(L"right");
    EXPECT_EQ(d().getImageInfo(L"left"), nullptr);
    EXPECT_EQ(d().getImageInfo(L"right"), nullptr);
    d().beginFrame();
    d().drawImage(L"left", TwoFloats(0, 0), one, white, 1.0f);
    screen = fixture.finishFrame();
    EXPECT_TRUE(screen.isBlack(75, 100));
}

TEST_P(DrawerPixelTest, ALoadUnderATakenNameKeepsTheFirstImage) {
    ASSERT_TRUE(open());
    d().loadSingleImage(solidPixels(8, 8, 255, 0, 0, 255), 8, 8, L"sprite");
    const ImageInfo before = *d().getImageInfo(L"sprite");
    // A second load under a taken name is ignored: the texture and the 8-pixel width stay as they
    // were.
    d().loadSingleImage(solidPixels(16, 4, 0, 0, 255, 255), 16, 4, L"sprite");
    const ImageInfo* after = d().getImageInfo(L"sprite");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->texture, before.texture);
    EXPECT_EQ(after->width, 8.0f);
    d().beginFrame();
    d().drawImage(L"sprite", TwoFloats(0, 0), TwoFloats(4, 4), white, 1.0f);
    Screen screen = fixture.finishFrame();
    // The 8 x 8 red sprite at scale 4 covers 32 x 32, so (16, 16) is inside it.
    EXPECT_TRUE(near(screen.at(16, 16), Rgb{255, 0, 0}));
}

// Program 0 hands the shader drawer's draws to the fixed-function pipeline,
// which knows nothing of its matrices: a name that stands for no program
// must leave the current one in use.
TEST_P(DrawerPixelTest, AShaderNameNotLoadedSelectsNothing) {
    ASSERT_TRUE(open());
    // Started before setShader, so the log tail holds only what this test writes.
    LogWatch log;
    d().beginFrame();
    d().setShader(L"never loaded");
    d().fillRect(TwoFloats(100, 100), TwoFloats(50, 50), white, 1.0f);
    Screen screen = fixture.finishFrame();
    EXPECT_TRUE(log.contains("Could not find shader never loaded; the current one stays."))
        << log.text();
    // The same 2500 lit pixels over the whole screen and over the square's own area show that the
    // square is drawn, and only where it belongs.
    EXPECT_EQ(screen.countLit(0, 0, 1280, 720), 50 * 50);
    EXPECT_EQ(screen.countLit(100, 100, 150, 150), 50 * 50);
}

TEST_P(DrawerPixelTest, TextInARealFont) {
    ASSERT_TRUE(open());
    d().loadFont(testFontFile, 72.0f, L"BigFont");
    // Glyph images are named after the font name followed by the character, as in BigFontA.
    ASSERT_NE(d().getImageInfo(L"BigFontA"), nullptr) << "Prociono not found or not loaded";

    d().beginFrame();
    d().drawText(L"Selvar", L"BigFont", TwoFloats(100, 200), 1000.0f, TextLayout::Left, 1.0f, white,
                 1.0f);
    d().drawText(L"nothing", L"NoSuchFont", TwoFloats(100, 400), 1000.0f, TextLayout::Left, 1.0f,
                 white, 1.0f);
    Screen screen = fixture.finishFrame();
    // y = 200 is the baseline: the capitals stand above it.
    const int above = screen.countLit(100, 130, 400, 200);
    // At 72 units, the capitals of Selvar light more than 1500 pixels between y 130 and the
    // baseline.
    EXPECT_GT(above, 1500);
    EXPECT_EQ(screen.countLit(0, 0, 1280, 100), 0);
    EXPECT_EQ(screen.countLit(0, 0, 95, 720), 0);
    EXPECT_EQ(screen.countLit(0, 240, 1280, 720), 0) << "the unknown font drew something";

    // A character beyond the preloaded ones is rendered on first use.
    d().beginFrame();
    d().drawText(L"\u00e9", L"BigFont", TwoFloats(100, 200), 1000.0f, TextLayout::Left, 1.0f, white,
                 1.0f);
    screen = fixture.finishFrame();
    // The accented letter is made on first use and stays as an image of its own until the font
    // goes.
    EXPECT_GT(screen.countLit(90, 120, 200, 210), 300);
    EXPECT_NE(d().getImageInfo(L"BigFont\u00e9"), nullptr);

    // Releasing the font removes its preloaded glyphs and those made later alike.
    d().releaseFont(L"BigFont");
    EXPECT_EQ(d().getImageInfo(L"BigFontA"), nullptr);
    EXPECT_EQ(d().getImageInfo(L"BigFont\u00e9"), nullptr);
}

TEST_P(DrawerPixelTest, CachedTextDrawsWhereDrawTextDoes) {
    ASSERT_TRUE(open());
    d().loadFont(testFontFile, 48.0f, L"Body");
    const std::wstring text = L"calm waters drift by\nunder the grey sky";
    struct Case {
        float scale;
        int alignment;
        float maxWidth;
    };
    // Each case varies the scale, alignment and width limit, so the cached layout has to match
    // line wrapping and placement, not only size.
    for (const Case& c :
         {Case{1.0f, TextLayout::Left, 1000.0f}, Case{2.0f, TextLayout::Left, 700.0f},
          Case{0.5f, TextLayout::Centre, 200.0f}, Case{1.5f, TextLayout::Right, 600.0f}}) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        d().beginFrame();
        d().drawText(text, L"Body", TwoFloats(40, 100), c.maxWidth, c.alignment, c.scale, white,
                     1.0f);
        Screen direct = fixture.finishFrame();

        TextLayout layout;
        // The first frame fills the layout and the second reuses it; both must match the direct
        // draw.
        for (int frame = 0; frame < 2; ++frame) {
            d().beginFrame();
            d().drawTextCached(text, L"Body", layout, TwoFloats(40, 100), c.maxWidth, c.alignment,
                               c.scale, white, 1.0f);
            Screen cached = fixture.finishFrame();
            int lit = 0;
            int differing = 0;
            // Compared byte by byte: lit counts bytes above 40, and differing counts bytes more
            // than 24 apart. With 20000 lit bytes, up to 209 may differ.
            for (std::size_t i = 0; i < direct.rgb.size(); ++i) {
                lit += direct.rgb[i] > 40;
                differing += std::abs(direct.rgb[i] - cached.rgb[i]) > 24;
            }
            EXPECT_GT(lit, 1000);
            // Rounding may differ on a few edge pixels, never on whole glyphs.
            EXPECT_LT(differing, lit / 100 + 10) << "frame " << frame;
        }
    }
}

TEST_P(DrawerPixelTest, CachedTextIsLaidOutOnce) {
    ASSERT_TRUE(open());
    d().loadFont(testFontFile, 48.0f, L"Body");
    TextLayout layout;
    d().beginFrame();
    d().drawTextCached(L"first", L"Body", layout, TwoFloats(40, 100), 1000.0f, TextLayout::Left,
                       1.0f, white, 1.0f);
    Screen first = fixture.finishFrame();
    const std::size_t placed = layout.placements.size();
    // One placement for each of the five characters of first.
    EXPECT_EQ(placed, 5u);
    // Another text with the same layout draws the first one again.
    d().beginFrame();
    d().drawTextCached(L"another text", L"Body", layout, TwoFloats(40, 100), 1000.0f,
                       TextLayout::Left, 1.0f, white, 1.0f);
    Screen second = fixture.finishFrame();
    EXPECT_EQ(layout.placements.size(), placed);
    // The layout is kept and the new text ignored, so the second frame equals the first pixel for
    // pixel.
    EXPECT_EQ(first.rgb, second.rgb);

    // A font that is not loaded leaves the layout alone and draws nothing.
    TextLayout untouched;
    d().beginFrame();
    d().drawTextCached(L"x", L"NoSuchFont", untouched, TwoFloats(40, 100), 1000.0f,
                       TextLayout::Left, 1.0f, white, 1.0f);
    Screen none = fixture.finishFrame();
    EXPECT_TRUE(untouched.placements.empty());
    EXPECT_EQ(none.countLit(0, 0, 1280, 720), 0);
}

} // namespace
