// What only the fixed-function drawer does: its own shader interface, the
// band that draws only its inner segments, batch calls that draw at once,
// cached layouts at the scale that made them, and its texture record; and
// one scene drawn by both drawers and compared pixel for pixel.
#include "tests/immediate/DrawerFixture.h"

#include "drawing/GLESDrawer.h"
#include "drawing/GLImmediateDrawer.h"
#include "drawing/TextLayout.h"
#include "tests/common/TestLog.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// White as a tint keeps an image's own colours, as the checks below expect.
const Colour white(1.0f, 1.0f, 1.0f);
const Colour red(1.0f, 0.0f, 0.0f);
const Colour green(0.0f, 1.0f, 0.0f);
const Colour blue(0.0f, 0.0f, 1.0f);

// A fixture of its own so that its tests are instantiated with the immediate drawer only, below,
// not with both.
class ImmediateTest : public DrawerTest {
protected:
    // The drawing area stays 1280x720; only window size and ratio mode vary.
    bool startImmediate(int width = 1280, int height = 720, int ratioMode = 0) {
        return start(width, height, ratioMode);
    }
};

const DrawerKind* immediateOnly() {
    return &immediateDrawerKind();
}

} // namespace

TEST_P(ImmediateTest, KeepRatioLogsTheFittedViewport) {
    // Made before start so it catches what initialise logs.
    LogWatch log;
    if (!startImmediate(1200, 750))
        return;
    // 1280 x 720 into 1200 x 750: 1200 x 675, bars of 37.5 above and below.
    EXPECT_TRUE(
        log.contains("GLImmediateDrawer: KeepRatio; setting viewport to: 0x37.5 : 1200x675"))
        << log.text();
    EXPECT_TRUE(log.contains("GLImmediateDrawer: Window dimensions: 1200x750"));
    EXPECT_TRUE(log.contains("GLImmediateDrawer: Drawing area dimensions: 1280x720"));
    EXPECT_TRUE(log.contains("GLImmediateDrawer: Frame buffer initialised."));
    EXPECT_TRUE(log.contains("GLImmediateDrawer: GL_TEXTURE_WIDTH = 2048"));
    EXPECT_TRUE(log.contains("GLImmediateDrawer: Single image -default-line- loaded."));
}

TEST_P(ImmediateTest, OddSizedImageIsPaddedToPowersOfTwo) {
    if (!startImmediate())
        return;
    loadImage(solidPixels(3, 5, 0, 0, 255, 255), L"odd");
    const ImageInfo& image = info(L"odd");
    EXPECT_FLOAT_EQ(image.width, 3.0f);
    EXPECT_FLOAT_EQ(image.height, 5.0f);
    // 3 is padded to 4 and 5 to 8, so the image covers 3/4 = 0.75 and 5/8 = 0.625 of its texture,
    // while width and height keep the real size.
    EXPECT_FLOAT_EQ(image.uSize, 0.75f);
    EXPECT_FLOAT_EQ(image.vSize, 0.625f);
    EXPECT_TRUE(drawer->canSupport(Drawer::VertexArrayObjects));
}

TEST_P(ImmediateTest, ShaderSamplesTheImageThroughItsBaseUniform) {
    if (!startImmediate())
        return;
    // Swaps red and blue of the texel, so the image's colour shows that the
    // program, its sampler and the texture coordinates are in use.
    const std::wstring vertex = L"#version 110\n"
                                L"void main() {\n"
                                L"  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                                L"  gl_FrontColor = gl_Color;\n"
                                L"  gl_Position = ftransform();\n"
                                L"}\n";
    const std::wstring fragment = L"#version 110\n"
                                  L"uniform sampler2D base;\n"
                                  L"void main() {\n"
                                  L"  gl_FragColor = texture2D(base, gl_TexCoord[0].st).bgra * "
                                  L"gl_Color;\n"
                                  L"}\n";
    // Selecting a name that is not loaded makes nothing current and does
    // not register it.
    drawer->setShader(L"swap");
    // Started after the first setShader, so only the load's own message is checked.
    LogWatch log;
    EXPECT_TRUE(drawer->loadShader(vertex, fragment, L"swap"));
    EXPECT_TRUE(log.contains("GLImmediateDrawer: Shader swap loaded."));
    // Left half red, right half green; 8 pixels at scale 10 cover 80x80, so columns 0 to 39 of
    // each copy are red and 40 to 79 green.
    loadImage(
        makePixels(
            8, 8,
            [](int x, int) {
                return x < 4 ? std::vector<int>{255, 0, 0, 255} : std::vector<int>{0, 255, 0, 255};
            }),
        L"pair");
    drawer->beginFrame();
    // Still the fixed-function pipeline: "swap" was not loaded when chosen.
    drawer->drawImage(L"pair", TwoFloats(0.0f, 0.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    drawer->setShader(L"swap");
    drawer->drawImage(L"pair", TwoFloats(200.0f, 0.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    drawer->setShader(L"");
    drawer->drawImage(L"pair", TwoFloats(400.0f, 0.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    const Screen s = screen();
    // At x 10 the plain copy is red; at 210 the swap turns red into blue; at 270, 70 into the
    // copy, green stays green, since bgra swaps only red and blue; at 410 the empty name brings
    // back the fixed-function colours.
    EXPECT_LE(s.at(10, 40).distance(Rgb{255, 0, 0}), 3) << s.at(10, 40);
    EXPECT_LE(s.at(210, 40).distance(Rgb{0, 0, 255}), 3) << s.at(210, 40);
    EXPECT_LE(s.at(270, 40).distance(Rgb{0, 255, 0}), 3) << s.at(270, 40);
    EXPECT_LE(s.at(410, 40).distance(Rgb{255, 0, 0}), 3) << s.at(410, 40);

    // A released shader leaves the fixed-function pipeline in use.
    drawer->setShader(L"swap");
    // Releasing the current shader must also stop its use: the next frame at x 10 is plain red.
    drawer->releaseShader(L"swap");
    drawer->beginFrame();
    drawer->drawImage(L"pair", TwoFloats(0.0f, 0.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    EXPECT_LE(screen().at(10, 40).distance(Rgb{255, 0, 0}), 3);
}

TEST_P(ImmediateTest, BandDrawsOnlyItsInnerSegments) {
    if (!startImmediate())
        return;
    const std::vector<TwoFloats> four = {TwoFloats(100.0f, 300.0f), TwoFloats(200.0f, 300.0f),
                                         TwoFloats(400.0f, 300.0f), TwoFloats(500.0f, 300.0f)};
    const std::vector<float> widths(4, 10.0f);
    const std::vector<Colour> colours = {white, red, blue, white};
    const std::vector<float> alphas(4, 1.0f);
    drawer->beginFrame();
    // Three points leave no inner segment, so countLit(0) must find no pixel above black.
    drawer->drawConnectedLines(L"", std::vector<TwoFloats>(four.begin(), four.begin() + 3), widths,
                               colours, alphas);
    EXPECT_EQ(screen().countLit(0), 0);
    drawer->drawConnectedLines(L"", four, widths, colours, alphas);
    const Screen s = screen();
    // One quad from point 1 to point 2, 20 units high, red fading to blue.
    EXPECT_GT(s.at(205, 300).r, 200);
    EXPECT_GT(s.at(395, 300).b, 200);
    EXPECT_GT(s.at(300, 300).maxChannel(), 100);
    // The outer segments, at x 150 and 450, stay black, and so do points 15 above and below the
    // line, outside the 20-unit quad.
    EXPECT_EQ(s.at(150, 300).maxChannel(), 0);
    EXPECT_EQ(s.at(450, 300).maxChannel(), 0);
    EXPECT_EQ(s.at(300, 285).maxChannel(), 0);
    EXPECT_EQ(s.at(300, 315).maxChannel(), 0);
}

TEST_P(ImmediateTest, BatchCallsDrawAtOnce) {
    if (!startImmediate())
        return;
    loadImage(solidPixels(4, 4, 255, 255, 255, 255), L"white");
    drawer->beginFrame();
    drawer->batchImage(L"white", TwoFloats(100.0f, 100.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    // batchImage draws at once: the 4x4 image at scale 10 already lights 40x40 = 1600 pixels and
    // the batch holds no triangles, so drawBatch and clearBatch leave the count unchanged.
    EXPECT_EQ(drawer->getBatchTriangleCount(), 0);
    EXPECT_EQ(screen().countLit(), 40 * 40);
    drawer->drawBatch();
    drawer->clearBatch();
    EXPECT_EQ(screen().countLit(), 40 * 40);
    // The quad's corners in strip order: a skewed quad.
    const TwoFloats corners[4] = {TwoFloats(300.0f, 100.0f), TwoFloats(300.0f, 200.0f),
                                  TwoFloats(420.0f, 100.0f), TwoFloats(400.0f, 200.0f)};
    // The right edge runs from (420, 100) to (400, 200): at y 110 it is at x 418, so (410, 110) is
    // inside; at y 195 it is at x 401, so (410, 195) is outside.
    drawer->batchImageQuad(L"white", corners, white, 1.0f);
    const Screen s = screen();
    EXPECT_GT(s.at(410, 110).maxChannel(), 200);
    EXPECT_EQ(s.at(410, 195).maxChannel(), 0);
}

TEST_P(ImmediateTest, TextureRecordSkipsRebindingUntilTheFrameEnds) {
    if (!startImmediate())
        return;
    loadImage(solidPixels(4, 4, 255, 0, 0, 255), L"red");
    drawer->beginFrame();
    drawer->drawImage(L"red", TwoFloats(0.0f, 0.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    // Behind the drawer's back: the drawer still believes its texture bound
    // and draws the next quad untextured, in the flat white.
    glBindTexture(GL_TEXTURE_2D, 0);
    drawer->drawImage(L"red", TwoFloats(100.0f, 0.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    // endFrame forgets the recorded texture, so the third draw binds it again and is red.
    drawer->endFrame();
    drawer->drawImage(L"red", TwoFloats(200.0f, 0.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    const Screen s = screen();
    // The points lie inside the first, second and third 40x40 quads.
    EXPECT_LE(s.at(20, 20).distance(Rgb{255, 0, 0}), 2);
    EXPECT_LE(s.at(120, 20).distance(Rgb{255, 255, 255}), 2);
    EXPECT_LE(s.at(220, 20).distance(Rgb{255, 0, 0}), 2);
}

TEST_P(ImmediateTest, CachedLayoutKeepsTheScaleThatMadeIt) {
    if (!startImmediate())
        return;
    drawer->loadFont(L"Prociono", 32.0f, L"F");
    TextLayout atOne;
    TextLayout atTwo;
    drawer->drawTextCached(L"Wide", L"F", atOne, TwoFloats(0.0f, 100.0f), 4000.0f, TextLayout::Left,
                           1.0f, white, 1.0f);
    drawer->drawTextCached(L"Wide", L"F", atTwo, TwoFloats(0.0f, 300.0f), 4000.0f, TextLayout::Left,
                           2.0f, white, 1.0f);
    ASSERT_EQ(atOne.placements.size(), 4u);
    ASSERT_EQ(atTwo.placements.size(), 4u);
    // With a 4000-unit width the four letters stay on one line, so scale 2 doubles the last
    // letter's x.
    EXPECT_NEAR(atTwo.placements[3].x, 2.0f * atOne.placements[3].x, 0.01f);
    // Drawn at scale 1 later, the placements stay where scale 2 put them.
    drawer->beginFrame();
    drawer->drawTextCached(L"", L"F", atTwo, TwoFloats(0.0f, 300.0f), 4000.0f, TextLayout::Left,
                           1.0f, white, 1.0f);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(screen().litBounds(&l, &t, &r, &b));
    // The last glyph's image is looked up as the font name followed by its code unit; the
    // rightmost lit pixel must lie within 3 of its x plus its width.
    const ImageInfo& last = info(L"F" + std::wstring(1, atTwo.placements[3].codeUnit));
    EXPECT_NEAR(r, atTwo.placements[3].x + last.width, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Immediate, ImmediateTest, ::testing::Values(immediateOnly()),
                         drawerKindName);

// ---------------------------------------------------------------------------
// One scene through both drawers

namespace {

// Draws a bit of everything the two drawers share, in the same order.
void drawScene(Drawer& drawer) {
    // The fixture's loadImage, for a bare Drawer outside any fixture.
    auto load = [&drawer](const TestPicture& picture, const std::wstring& name) {
        drawer.loadSingleImage(picture.pixels, picture.width, picture.height, name);
    };
    // Red grows with x and green with y in steps of 16, from 0 to 240; blue stays 128, fully
    // opaque.
    load(makePixels(16, 16,
                    [](int x, int y) {
                        return std::vector<int>{x * 16, y * 16, 128, 255};
                    }),
         L"ramp");
    // Alpha runs 60 to 220 across x; red equals alpha and green is a*y/2, so no channel exceeds
    // alpha. At x 4, y 1: a = 220, green 110.
    load(makePixels(5, 3,
                    [](int x, int y) {
                        const int a = 60 + 40 * x;
                        return std::vector<int>{a, a * y / 2, 0, a};
                    }),
         L"odd");
    drawer.loadFont(L"Prociono", 24.0f, L"Scene");

    drawer.beginFrame();
    // This pass draws into the drawer's off-screen image, which is then drawn over the area at
    // scale 1.
    drawer.beginFrameBuffer();
    drawer.fillRect(TwoFloats(0.0f, 0.0f), drawer.getDrawingAreaSize(), Colour(0.1f, 0.1f, 0.2f),
                    1.0f);
    drawer.drawImage(L"ramp", TwoFloats(900.0f, 400.0f), TwoFloats(10.0f, 10.0f), white, 1.0f);
    drawer.endFrameBuffer();
    drawer.drawImage(drawer.getFrameBufferImageName(), TwoFloats(0.0f, 0.0f), TwoFloats(1.0f, 1.0f),
                     white, 1.0f);

    drawer.fillGradientRect(TwoFloats(0.0f, 0.0f), TwoFloats(1280.0f, 120.0f), red, blue, 1.0f,
                            0.5f);
    drawer.drawImage(L"ramp", TwoFloats(40.0f, 160.0f), TwoFloats(8.0f, 8.0f),
                     Colour(1.0f, 0.8f, 0.6f), 0.75f);
    drawer.drawImageRotated(L"ramp", TwoFloats(300.0f, 160.0f), 0.6f, TwoFloats(8.0f, 8.0f),
                            TwoFloats(6.0f, 4.0f), white, 1.0f);
    drawer.drawSubImage(L"ramp", TwoFloats(500.0f, 160.0f), TwoFloats(0.25f, 0.5f),
                        TwoFloats(0.5f, 0.5f), TwoFloats(10.0f, 10.0f), green, 0.8f);
    drawer.drawImage(L"odd", TwoFloats(700.0f, 160.0f), TwoFloats(30.0f, 30.0f), white, 1.0f);
    // Blend mode 1 only for the tiled draw, so both drawers must switch modes mid-frame.
    drawer.setBlendMode(1);
    drawer.drawTiledImage(L"ramp", TwoFloats(40.0f, 400.0f), TwoFloats(300.0f, 200.0f),
                          TwoFloats(0.1f, 0.2f), TwoFloats(2.5f, 1.5f), white, 0.5f);
    drawer.setBlendMode(0);
    drawer.drawLine(L"", TwoFloats(400.0f, 420.0f), TwoFloats(800.0f, 640.0f), white, 1.0f);
    // The translation and the rotation about (600, 500) apply to the fillRect that follows.
    drawer.translate(TwoFloats(20.0f, 10.0f));
    drawer.rotate(0.1f, TwoFloats(600.0f, 500.0f));
    drawer.fillRect(TwoFloats(500.0f, 450.0f), TwoFloats(120.0f, 60.0f), Colour(0.3f, 0.9f, 0.5f),
                    0.6f);
    // A new frame without clearing: the transforms are gone, the picture
    // stays.
    drawer.setClearEachFrame(false);
    drawer.beginFrame();
    drawer.drawText(L"The same words, both ways", L"Scene", TwoFloats(60.0f, 680.0f), 1200.0f,
                    TextLayout::Left, 1.0f, white, 1.0f);
    TextLayout layout;
    // A fresh layout, filled by this call, centred on x 640 within 600 units at scale 1.5.
    drawer.drawTextCached(L"Centred and scaled", L"Scene", layout, TwoFloats(640.0f, 380.0f),
                          600.0f, TextLayout::Centre, 1.5f, Colour(1.0f, 1.0f, 0.5f), 0.9f);
}

} // namespace

TEST(DrawerAgreement, BothDrawersDrawTheSameScene) {
    std::vector<unsigned char> pictures[2];
    int drawn = 0;
    for (const DrawerKind* kind : allDrawerKinds()) {
        // A fresh window and context per drawer, so no state carries from one drawer to the other.
        GLTestWindow window(1280, 720);
        ASSERT_TRUE(window.ok());
        if (!kind->supported()) {
            // One unsupported drawer skips the whole comparison, as there is nothing to compare
            // against.
            GTEST_SKIP() << kind->name << " is not supported here";
        }
        std::shared_ptr<Drawer> drawer = kind->make();
        drawer->initialise(1280, 720, makeSettings(1280, 720, 0));
        drawScene(*drawer);
        drawer->readScreen(pictures[drawn]);
        ++drawn;
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    const Screen a(1280, 720, pictures[0]);
    const Screen b(1280, 720, pictures[1]);
    // More than 384000 pixels, 300 rows' worth, must be lit, so two blank pictures cannot pass.
    EXPECT_GT(a.countLit(), 1280 * 300);
    // Quads and strips split a rectangle along different diagonals, so a
    // few edge pixels may round apart; nothing else may.
    long total = 0;
    int far = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const int d = a.at(x, y).distance(b.at(x, y));
            total += d;
            // A pixel is far when one channel differs by more than 24; fewer than 921 of the
            // 921600 may be, and the mean difference must stay under 0.5.
            if (d > 24)
                ++far;
        }
    }
    EXPECT_LT(far, 1280 * 720 / 1000) << "pixels that differ by more than 24";
    EXPECT_LT(static_cast<double>(total) / (1280.0 * 720.0), 0.5);
}
