/*
 * Tests the GLES drawer against a live GL context, checking what it logs and the pixels it draws.
 * GLESDrawerTest opens a drawer through DrawerFixture, and frame() wraps a drawing callback
 * between beginFrame and finishFrame, returning the Screen that was read back. Tests check that
 * Screen with near, isBlack and countLit, and they check log text with LogWatch objects made just
 * before the calls they watch. Small helper types feed the drawer controlled inputs: FourRegions
 * is an atlas with known pixels, and the BlendMode subclasses either count calls or change GL
 * state. The same factory also runs the shared DrawerPixelTest suite on GLESDrawer.
 */
#include <GL/glew.h>

#include "drawing/FontFileFinder.h"
#include "drawing/GLESDrawer.h"
#include "drawing/TextLayout.h"
#include "tests/common/TestLog.h"
#include "tests/drawing/GLTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace {

// Each call of the lambda makes a new GLESDrawer, so every fixture open starts from fresh drawer
// state; the name string becomes the test name suffix below.
const DrawerFactory glesFactory{"GLESDrawer", [] { return std::make_shared<GLESDrawer>(); }};

// Runs every DrawerPixelTest case once with the GLES factory, and the name generator turns the
// factory's name into the parameter's test name.
INSTANTIATE_TEST_SUITE_P(GLESDrawer, DrawerPixelTest, ::testing::Values(glesFactory),
                         [](const ::testing::TestParamInfo<DrawerFactory>& info) {
                             return info.param.name;
                         });

// Colour channels run from 0 to 1, while Screen pixels are compared as 0 to 255 Rgb values, so
// 1.0f is checked as 255.
const Colour white(1.0f, 1.0f, 1.0f);
const Colour red(1.0f, 0.0f, 0.0f);
const Colour blue(0.0f, 0.0f, 1.0f);
// Scale one draws an image at its own size; for example, region r0 of FourRegions then covers 32
// by 32 pixels, which matches the quad from 10 to 42 further down.
const TwoFloats one(1.0f, 1.0f);

class GLESDrawerTest : public ::testing::Test {
protected:
    // The window is width by height, but the drawing area asked for is always 1280 by 720. With a
    // 1280 by 1024 window, KeepRatio centres it vertically: (1024 - 720) / 2 = 152, which is the
    // 0x152 offset in the viewport log line.
    bool open(int width = 1280, int height = 720, int ratioMode = AppSettings::KeepRatio) {
        return fixture.open(glesFactory, width, height, 1280, 720, ratioMode);
    }
    // Closing after every test means the next test opens a new context and drawer.
    void TearDown() override { fixture.close(); }
    // Valid only after open() succeeded, which is why each test starts with ASSERT_TRUE(open()).
    Drawer& d() { return *fixture.drawer; }
    // Draws and reads one frame.
    template <typename Draw>
    Screen frame(Draw draw) {
        // finishFrame is this call's counterpart; the callback gets the drawer as a parameter, so
        // lambdas need not capture the fixture.
        d().beginFrame();
        draw(d());
        return fixture.finishFrame();
    }

    // Owns the drawer, which frame() and d() reach through it.
    DrawerFixture fixture;
};

TEST_F(GLESDrawerTest, SupportIsAnsweredAndLogged) {
    // Made before open() so that it records the start-up messages too.
    LogWatch log;
    ASSERT_TRUE(open(1280, 1024));
    EXPECT_TRUE(GLESDrawer::isSupported());
    EXPECT_TRUE(log.contains("GLESDrawer: KeepRatio; setting viewport to: 0x152 : 1280x720"));
    EXPECT_TRUE(log.contains("GLESDrawer: Default shader loaded."));
    EXPECT_TRUE(log.contains("GLESDrawer: Frame buffer initialised."));
    EXPECT_TRUE(log.contains("GLESDrawer: Single image -default-line- loaded."));

    // A second watch starts empty, so it holds only the canSupport answers.
    LogWatch answers;
    EXPECT_TRUE(d().canSupport(Drawer::Shaders));
    EXPECT_TRUE(d().canSupport(Drawer::FrameBuffer));
    EXPECT_TRUE(d().canSupport(Drawer::VertexArrayObjects));
    EXPECT_TRUE(answers.contains("GLESDrawer: canSupport(Shaders): 1"));
    EXPECT_TRUE(answers.contains("GLESDrawer: canSupport(FrameBuffer): 1"));
    EXPECT_TRUE(answers.contains("GLESDrawer: canSupport(VertexArrayObjects): 1"));
    // Unknown capability values must answer false and log nothing, so the log text must stay
    // exactly as it was.
    const std::string before = answers.text();
    EXPECT_FALSE(d().canSupport(3));
    EXPECT_FALSE(d().canSupport(-1));
    EXPECT_EQ(answers.text(), before);
}

TEST_F(GLESDrawerTest, TheLineImageIsBuiltIn) {
    ASSERT_TRUE(open());
    const ImageInfo* line = d().getImageInfo(L"-default-line-");
    ASSERT_NE(line, nullptr);
    // The built-in line image is 8 by 8 pixels.
    EXPECT_EQ(line->width, 8.0f);
    EXPECT_EQ(line->height, 8.0f);
    // Across the line its alpha runs 2, 33, 192, 255, 255, 192, 33, 2.
    Screen screen = frame([](Drawer& d) {
        d.drawImage(L"-default-line-", TwoFloats(0, 0), TwoFloats(1, 1), white, 1.0f);
    });
    const int expected[8] = {2, 33, 192, 255, 255, 192, 33, 2};
    // Samples row 4, the middle of the 8-pixel image, one column at a time with a tolerance of 2
    // per channel; white times the alpha profile gives equal grey channels.
    for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(near(screen.at(x, 4), Rgb{expected[x], expected[x], expected[x]}, 2)) << x;
}

// Declares brightness and spare before and between the matrices, so the interface uniforms get
// locations other than the built-in program's. spare is never set, and GLSL uniforms start at
// zero, so vec4(spare) adds nothing.
const wchar_t* const goodVertex = L"#version 150\n"
                                  L"in vec4 tbkVertexPosition;\n"
                                  L"uniform float brightness;\n"
                                  L"uniform mat4x4 tbkModelviewMatrix;\n"
                                  L"uniform float spare;\n"
                                  L"uniform mat4x4 tbkProjectionMatrix;\n"
                                  L"void main() {\n"
                                  L"  gl_Position = tbkModelviewMatrix * tbkVertexPosition *\n"
                                  L"                tbkProjectionMatrix + vec4(spare);\n"
                                  L"}\n";
// Red comes from brightness and green is fixed at 1. Until brightness is set it is zero, so the
// program draws pure green, and 0.5 gives about 128 red.
const wchar_t* const goodFragment = L"#version 150\n"
                                    L"uniform float brightness;\n"
                                    L"out vec4 colour;\n"
                                    L"void main() { colour = vec4(brightness, 1.0, 0.0, 1.0); }\n";

TEST_F(GLESDrawerTest, AShaderThatDoesNotBuildIsRefusedAndNotKept) {
    ASSERT_TRUE(open());
    struct Case {
        const char* name;
        const wchar_t* vertex;
        const wchar_t* fragment;
        const char* log;
    };
    // One case for each stage that can fail: the vertex compile, the fragment compile, and the
    // link, where the fragment shader has no main.
    const Case cases[] = {
        {"vertex does not compile", L"#version 150\nvoid main() { nonsense; }\n", goodFragment,
         "Could not compile Vertex shader broken"},
        {"fragment does not compile", goodVertex, L"#version 150\nvoid main() { 1 = 2; }\n",
         "Could not compile Fragment shader broken"},
        {"does not link", goodVertex,
         L"#version 150\nout vec4 c;\nvoid notMain() { c = vec4(1.0); }\n",
         "Could not link shader broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogWatch log;
        // The drawer refuses the sources and logs the stage and the program's infolog, but never
        // the loaded message.
        EXPECT_FALSE(d().loadShader(c.vertex, c.fragment, L"broken"));
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        EXPECT_TRUE(log.contains("Shader program infolog for broken"));
        EXPECT_FALSE(log.contains("GLESDrawer: Shader broken loaded."));
        // A refused shader must leave no pending GL error behind.
        EXPECT_EQ(firstGLError(), 0u);
        // Because nothing was kept under the name, releasing it only logs that it was not found.
        d().releaseShader(L"broken");
        EXPECT_TRUE(log.contains("GLESDrawer: Could not find shader broken to release."));
        // Selecting it selects no program; the default one still draws.
        Screen screen = frame([](Drawer& d) {
            d.setShader(L"broken");
            d.setShader(L"");
            d.fillRect(TwoFloats(10, 10), TwoFloats(10, 10), white, 1.0f);
        });
        EXPECT_TRUE(near(screen.at(15, 15), Rgb{255, 255, 255}));
    }
    // After every failure the name is still free, so good sources load under it.
    EXPECT_TRUE(d().loadShader(goodVertex, goodFragment, L"broken"));
}

// The custom program's interface uniforms sit at other locations than the
// built-in program's; it must get the matrices at its own.
TEST_F(GLESDrawerTest, ALoadedShaderGetsItsOwnMatricesAndUniforms) {
    ASSERT_TRUE(open());
    LogWatch log;
    ASSERT_TRUE(d().loadShader(goodVertex, goodFragment, L"plain"));
    EXPECT_TRUE(log.contains("GLESDrawer: Shader plain loaded."));
    // A repeated name keeps the first program and makes nothing.
    EXPECT_TRUE(d().loadShader(L"rubbish", L"rubbish", L"plain"));
    EXPECT_EQ(log.count("GLESDrawer: Shader plain loaded."), 1);
    EXPECT_TRUE(log.contains("GLESDrawer: Shader plain is already loaded; the first is kept."));

    Screen screen = frame([](Drawer& d) {
        // The translate moves the first rectangle by 200, so it lands at x 300 to 320.
        d.translate(TwoFloats(200, 0));
        d.setShader(L"plain");
        d.fillRect(TwoFloats(100, 100), TwoFloats(20, 20), white, 1.0f);
        d.addUniform(L"brightness"); // also resets the model transform
        d.setUniform(L"brightness", 0.5f);
        d.setUniform(L"never added", 1.0f);
        d.fillRect(TwoFloats(100, 200), TwoFloats(20, 20), white, 1.0f);
        d.setShader(L"");
        d.fillRect(TwoFloats(300, 300), TwoFloats(20, 20), white, 1.0f);
    });
    // First rectangle: it is shifted to 300, and brightness is still zero, giving green at (310,
    // 110) and nothing at the unshifted (110, 110).
    EXPECT_TRUE(near(screen.at(310, 110), Rgb{0, 255, 0}));
    EXPECT_TRUE(screen.isBlack(110, 110));
    // Second rectangle: addUniform dropped the translate, so it sits where asked, and brightness
    // 0.5 gives about 128 red.
    EXPECT_TRUE(near(screen.at(110, 210), Rgb{128, 255, 0}));
    EXPECT_TRUE(near(screen.at(310, 310), Rgb{255, 255, 255}));
    // The default program's fill also has no translate, so nothing appears at 300 + 200.
    EXPECT_TRUE(screen.isBlack(510, 310));
}

// A program linked after images were drawn starts with tbkTextureExists 0:
// selecting it must make the next draw bind its texture and set it.
TEST_F(GLESDrawerTest, ANewProgramBindsTexturesAfresh) {
    ASSERT_TRUE(open());
    // A 64 by 32 picture whose left half shows red and right half blue when drawn, as the checks
    // at 110 and 150 show.
    d().loadSingleImage(halvesPixels(64, 32), 64, 32, L"halves");
    // This frame draws with the default program, so the texture has been bound before copy exists.
    frame([](Drawer& d) { d.drawImage(L"halves", TwoFloats(0, 0), one, white, 1.0f); });
    // copy uses the default sources, so any difference in its output can come only from texture
    // binding, not from the shading.
    ASSERT_TRUE(d().loadShader(GLESDrawer::defaultVertexSource, GLESDrawer::defaultFragmentSource,
                               L"copy"));
    Screen screen = frame([](Drawer& d) {
        d.drawImage(L"halves", TwoFloats(0, 0), one, white, 1.0f);
        d.setShader(L"copy");
        d.drawImage(L"halves", TwoFloats(100, 100), one, white, 1.0f);
    });
    // The image is drawn at 100, so 110 falls in its left half and 150 in its right.
    EXPECT_TRUE(near(screen.at(110, 110), Rgb{255, 0, 0}));
    EXPECT_TRUE(near(screen.at(150, 110), Rgb{0, 0, 255}));
    d().setShader(L"");
}

// Records how many times apply() is called, to show which of two modes registered under one number
// is used.
class CountingBlend : public BlendMode {
public:
    void apply() override { ++applied; }
    int applied = 0;
};

TEST_F(GLESDrawerTest, BlendModesArePremultiplied) {
    ASSERT_TRUE(open());
    GLint source = 0;
    GLint destination = 0;
    // Called outside a frame, mode 0 already sets the premultiplied factors, which are read back
    // from GL here.
    d().setBlendMode(0);
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    Screen over = frame([](Drawer& d) {
        d.setBlendMode(0);
        d.fillRect(TwoFloats(0, 0), TwoFloats(20, 20), red, 0.5f);
    });
    // Red at alpha 0.5 over black: 1 × 0.5 + 0 × (1 − 0.5) = 0.5, which is about 128.
    EXPECT_TRUE(near(over.at(10, 10), Rgb{128, 0, 0}));

    // Mode 1 adds each source to what is there: green 0.4 (102) stays, and two half-alpha reds add
    // 0.5 + 0.5 to reach 255.
    Screen added = frame([](Drawer& d) {
        d.setBlendMode(0);
        d.fillRect(TwoFloats(0, 0), TwoFloats(20, 20), Colour(0.0f, 0.4f, 0.0f), 1.0f);
        d.setBlendMode(1);
        d.fillRect(TwoFloats(0, 0), TwoFloats(20, 20), red, 0.5f);
        d.fillRect(TwoFloats(0, 0), TwoFloats(20, 20), red, 0.5f);
        d.setBlendMode(0);
    });
    EXPECT_TRUE(near(added.at(10, 10), Rgb{255, 102, 0}));

    CountingBlend first;
    CountingBlend second;
    d().addCustomBlendMode(5, &first);
    // A second mode under a number already in use is ignored; setBlendMode(5) applies only the
    // first.
    d().addCustomBlendMode(5, &second);
    d().setBlendMode(5);
    EXPECT_EQ(first.applied, 1);
    EXPECT_EQ(second.applied, 0);
    LogWatch log;
    d().setBlendMode(9);
    EXPECT_TRUE(log.contains("GLESDrawer: Could not find custom blend mode: 9"));
    // Returns to mode 0 before the CountingBlend locals, which the drawer was given only as
    // pointers, go out of scope.
    d().setBlendMode(0);
}

TEST_F(GLESDrawerTest, GlyphsAndTheFrameBufferImageCannotBeReleasedAsImages) {
    ASSERT_TRUE(open());
    // Each glyph becomes an image named font name plus character, such as SmallA.
    d().loadFont(testFontFile, 40.0f, L"Small");
    ASSERT_NE(d().getImageInfo(L"SmallA"), nullptr);
    LogWatch log;
    d().releaseImage(L"SmallA");
    d().releaseImage(L"-frame-buffer-image-");
    d().releaseImage(L"never loaded");
    // Glyph images and the frame buffer image are refused by releaseImage, while an unknown name
    // is only reported as not found.
    EXPECT_TRUE(log.contains("GLESDrawer: Image SmallA is a glyph of a font and is not released"));
    EXPECT_TRUE(log.contains(
        "GLESDrawer: Image -frame-buffer-image- belongs to the frame buffer and is not released."));
    EXPECT_TRUE(log.contains("GLESDrawer: Could not find image never loaded to release."));
    EXPECT_NE(d().getImageInfo(L"SmallA"), nullptr);
    EXPECT_NE(d().getImageInfo(L"-frame-buffer-image-"), nullptr);
    Screen screen = frame([](Drawer& d) {
        d.drawText(L"AAA", L"Small", TwoFloats(100, 100), 1000.0f, 0, 1.0f, white, 1.0f);
    });
    // The glyphs still draw after the refused releases, lighting more than 200 pixels in that box.
    EXPECT_GT(screen.countLit(100, 60, 200, 100), 200);
}

TEST_F(GLESDrawerTest, ASecondFontUnderANameInUseIsRefused) {
    ASSERT_TRUE(open());
    d().loadFont(testFontFile, 72.0f, L"Title");
    // A copy, so the values to compare survive whatever the second load does.
    const ImageInfo first = *d().getImageInfo(L"TitleA");
    LogWatch log;
    d().loadFont(testFontFile, 20.0f, L"Title");
    EXPECT_TRUE(log.contains("GLESDrawer: Font Title is already loaded; the first is kept."));
    // The atlas is never initialised again, so the glyphs of the first load remain.
    EXPECT_FALSE(log.contains("FreetypeFontAtlas: Initialising atlas"));
    const ImageInfo* kept = d().getImageInfo(L"TitleA");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->texture, first.texture);
    EXPECT_EQ(kept->height, first.height);

    d().loadFont(L"NoSuchFontAnywhere", 20.0f, L"Missing");
    EXPECT_TRUE(log.contains("GLESDrawer: Font file  doesn't exist."));
    // A font file that cannot be found leaves no glyph images and nothing to release.
    EXPECT_EQ(d().getImageInfo(L"MissingA"), nullptr);
    d().releaseFont(L"Missing");
    EXPECT_TRUE(log.contains("GLESDrawer: Could not find font Missing to release."));
}

// The batch draws in the coordinates of the model transform in force, so
// the frame buffer's reset transform must reach the shader.
TEST_F(GLESDrawerTest, BeginFrameBufferStartsFromNoTransform) {
    ASSERT_TRUE(open());
    d().loadSingleImage(solidPixels(20, 20, 255, 0, 0, 255), 20, 20, L"redSprite");
    frame([](Drawer& d) {
        // The first frame clears the frame buffer picture by filling all 1280 by 720 with black.
        d.beginFrameBuffer();
        d.fillRect(TwoFloats(0, 0), TwoFloats(1280, 720), Colour(0, 0, 0), 1.0f);
        d.endFrameBuffer();
    });
    frame([](Drawer& d) {
        // A translate of 300 before beginFrameBuffer must not carry into the frame buffer, so the
        // sprite batched at the origin lands at 0, not 300.
        d.translate(TwoFloats(300, 0));
        d.beginFrameBuffer();
        d.clearBatch();
        d.batchImage(L"redSprite", TwoFloats(0, 0), TwoFloats(1, 1), white, 1.0f);
        d.drawBatch();
        d.endFrameBuffer();
    });
    // Shows the frame buffer picture at the origin, so its pixels read back where they were drawn.
    Screen screen = frame(
        [](Drawer& d) { d.drawImage(L"-frame-buffer-image-", TwoFloats(0, 0), one, white, 1.0f); });
    EXPECT_TRUE(near(screen.at(10, 10), Rgb{255, 0, 0}));
    EXPECT_TRUE(screen.isBlack(310, 10));
    // drawBatch leaves the batch filled, so it is emptied here.
    d().clearBatch();
}

// An atlas left with its default members, which the drawer reports as having no regions, just as
// it does for a null atlas.
struct EmptyAtlas : TextureAtlas {};

TEST_F(GLESDrawerTest, BadInputIsLoggedAndMakesOrDrawsNothing) {
    ASSERT_TRUE(open());
    LogWatch log;
    // Null data, a zero width and a negative height are each refused with a logged reason, and no
    // image is made under that name.
    d().loadSingleImage(nullptr, 4, 4, L"null");
    d().loadSingleImage(solidPixels(1, 1, 255, 255, 255, 255), 0, 4, L"narrow");
    d().loadSingleImage(solidPixels(1, 1, 255, 255, 255, 255), 4, -2, L"flat");
    EmptyAtlas empty;
    d().loadTextureAtlas(solidPixels(4, 4, 255, 255, 255, 255), 4, 4, &empty);
    d().loadTextureAtlas(solidPixels(4, 4, 255, 255, 255, 255), 4, 4, nullptr);
    EXPECT_TRUE(log.contains("GLESDrawer: Could not load image null No data passed in!"));
    EXPECT_TRUE(log.contains("GLESDrawer: Could not load image narrow Its size is 0x4"));
    EXPECT_TRUE(log.contains("GLESDrawer: Could not load image flat Its size is 4x-2"));
    // The empty atlas and the null atlas give the same message, so it is counted twice.
    EXPECT_EQ(log.count("GLESDrawer: Could not load texture atlas: it has no regions."), 2);
    // A repeated name makes nothing and reports no second success.
    d().loadSingleImage(solidPixels(2, 2, 255, 255, 255, 255), 2, 2, L"twice");
    d().loadSingleImage(solidPixels(2, 2, 255, 255, 255, 255), 2, 2, L"twice");
    EXPECT_EQ(log.count("GLESDrawer: Single image twice loaded."), 1);
    EXPECT_TRUE(log.contains("GLESDrawer: Image twice is already loaded; the first is kept."));
    EXPECT_EQ(d().getImageInfo(L"null"), nullptr);
    EXPECT_EQ(d().getImageInfo(L"narrow"), nullptr);
    EXPECT_EQ(d().getImageInfo(L"flat"), nullptr);

    // Three points but only two widths: both the immediate and the batched call must draw nothing,
    // add no triangles, and log the mismatch once each.
    const std::vector<TwoFloats> points = {TwoFloats(100, 100), TwoFloats(300, 100),
                                           TwoFloats(300, 300)};
    const std::vector<float> widths = {10.0f, 10.0f};
    const std::vector<Colour> colours(3, white);
    const std::vector<float> alphas(3, 1.0f);
    Screen screen = frame([&](Drawer& d) {
        d.drawConnectedLines(L"-default-line-", points, widths, colours, alphas);
        d.clearBatch();
        d.batchConnectedLines(L"-default-line-", points, widths, colours, alphas);
        EXPECT_EQ(d.getBatchTriangleCount(), 0);
        d.drawBatch();
    });
    EXPECT_EQ(screen.countLit(0, 0, 1280, 720), 0);
    EXPECT_EQ(log.count("3 points but 2 widths, 3 colours and 3 alphas; nothing drawn."), 2);
}

// Padding copies each edge pixel, so linear filtering at an image's edge
// never blends in what lies beyond it.
TEST_F(GLESDrawerTest, PaddingLeavesNoFringeAtTheEdges) {
    ASSERT_TRUE(open());
    // A 3 by 3 red picture at scale 40 covers 120 by 120 pixels, so column and row 119 are its
    // last pixels and 121 lies outside.
    d().loadSingleImage(solidPixels(3, 3, 255, 0, 0, 255), 3, 3, L"red3");
    Screen screen = frame(
        [](Drawer& d) { d.drawImage(L"red3", TwoFloats(0, 0), TwoFloats(40, 40), white, 1.0f); });
    // Steps by 7 along the last column and the last row; without edge padding, filtering there
    // would pull in colour from beyond the picture.
    for (int i = 1; i < 120; i += 7) {
        EXPECT_TRUE(near(screen.at(119, i), Rgb{255, 0, 0}, 2)) << "right edge, row " << i;
        EXPECT_TRUE(near(screen.at(i, 119), Rgb{255, 0, 0}, 2)) << "bottom edge, column " << i;
    }
    EXPECT_TRUE(screen.isBlack(121, 60));
}

// A 64 x 64 atlas of four regions with different colours and a gradient.
struct FourRegions : TextureAtlas {
    // Region i sits at texture coordinates ((i % 2) × 0.5, (i / 2) × 0.5), so r0 is top left, r1
    // top right, r2 bottom left and r3 bottom right. This is the same order pixels() uses with (x
    // / 32) + 2 × (y / 32).
    FourRegions() {
        const wchar_t* names[4] = {L"r0", L"r1", L"r2", L"r3"};
        for (int i = 0; i < 4; ++i) {
            parts[i].name = names[i];
            parts[i].textureName = L"four";
            parts[i].x = (i % 2) * 0.5f;
            parts[i].y = (i / 2) * 0.5f;
            parts[i].width = 0.5f;
            parts[i].height = 0.5f;
        }
        // regions points into this object's own parts array and counts its four entries.
        regions = parts;
        regionCount = 4;
    }
    // Builds 64 by 64 RGBA with alpha a rising from 128 to 252 across each region and no channel
    // above a. For example, at (40, 10): region 1, a = 128 + 8 × 4 = 160, red 0, green 10 × 160 /
    // 32 = 50, blue 80.
    static unsigned char* pixels() {
        unsigned char* p = new unsigned char[64 * 64 * 4];
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                unsigned char* q = p + (y * 64 + x) * 4;
                const int region = (x / 32) + 2 * (y / 32);
                const unsigned char a = static_cast<unsigned char>(128 + (x % 32) * 4);
                q[0] = region == 1 ? 0 : a;
                q[1] = region == 2 ? 0 : static_cast<unsigned char>((y % 32) * a / 32);
                q[2] = region == 0 ? 0 : a / 2;
                q[3] = a;
            }
        }
        return p;
    }
    AtlasRegion parts[4];
};

TEST_F(GLESDrawerTest, TheBatchDrawsLikeImmediateDrawingPixelForPixel) {
    ASSERT_TRUE(open());
    FourRegions atlas;
    d().loadTextureAtlas(FourRegions::pixels(), 64, 64, &atlas);
    const std::wstring names[4] = {L"r0", L"r1", L"r2", L"r3"};
    struct Sprite {
        int region;
        TwoFloats position;
        TwoFloats scale;
        Colour tint;
        float alpha;
    };
    std::vector<Sprite> sprites;
    // Three hundred sprites with fixed values, so both frames get the same input: positions inside
    // 1200 by 680, scales from 0.5 to 2.5, alphas from 0.3 to 1.0.
    for (int i = 0; i < 300; ++i)
        sprites.push_back(Sprite{i % 4, TwoFloats(float((i * 37) % 1200), float((i * 53) % 680)),
                                 TwoFloats(0.5f + (i % 5) * 0.5f, 0.5f + (i % 3) * 0.75f),
                                 Colour(1.0f, (i % 7) / 7.0f, (i % 3) / 3.0f),
                                 0.3f + (i % 8) * 0.1f});
    const std::vector<TwoFloats> band = {TwoFloats(100, 650), TwoFloats(400, 600),
                                         TwoFloats(700, 690), TwoFloats(1000, 640)};
    const std::vector<float> widths = {6, 12, 4, 9};
    const std::vector<Colour> colours = {white, red, blue, white};
    const std::vector<float> alphas = {1.0f, 0.5f, 0.8f, 1.0f};

    // Draws the scene one call at a time; the next frame draws the same scene as one batch.
    Screen immediate = frame([&](Drawer& d) {
        for (const Sprite& s : sprites)
            d.drawImage(names[s.region], s.position, s.scale, s.tint, s.alpha);
        d.drawConnectedLines(L"r3", band, widths, colours, alphas);
    });
    Screen batched = frame([&](Drawer& d) {
        d.clearBatch();
        for (const Sprite& s : sprites)
            d.batchImage(names[s.region], s.position, s.scale, s.tint, s.alpha);
        d.batchConnectedLines(L"r3", band, widths, colours, alphas);
        // Each sprite adds two triangles, and the band of four points adds eight, two per point:
        // 608 in all.
        EXPECT_EQ(d.getBatchTriangleCount(), 2 * 300 + 2 * 4);
        d.drawBatch();
    });
    ASSERT_EQ(immediate.rgb.size(), batched.rgb.size());
    int differing = 0;
    for (std::size_t i = 0; i < immediate.rgb.size(); ++i)
        differing += std::abs(immediate.rgb[i] - batched.rgb[i]) > 1;
    EXPECT_EQ(differing, 0);

    // The batch stays filled: a later frame draws it again without appends.
    Screen again = frame([](Drawer& d) { d.drawBatch(); });
    EXPECT_EQ(again.rgb, batched.rgb);

    // Quads and images of the same rectangle cover the same pixels.
    Screen image = frame([](Drawer& d) {
        d.clearBatch();
        d.batchImage(L"r0", TwoFloats(10, 10), TwoFloats(1, 1), white, 1.0f);
        d.drawBatch();
    });
    Screen quad = frame([](Drawer& d) {
        d.clearBatch();
        // Corner order is top left, bottom left, top right, bottom right, covering the 32 by 32
        // that r0 fills at scale one from (10, 10).
        const TwoFloats corners[4] = {TwoFloats(10, 10), TwoFloats(10, 42), TwoFloats(42, 10),
                                      TwoFloats(42, 42)};
        d.batchImageQuad(L"r0", corners, white, 1.0f);
        // An image that is not loaded adds nothing, so the count stays at the quad's two
        // triangles.
        d.batchImage(L"not loaded", TwoFloats(500, 500), one, white, 1.0f);
        EXPECT_EQ(d.getBatchTriangleCount(), 2);
        d.drawBatch();
    });
    EXPECT_EQ(image.rgb, quad.rgb);
    d().clearBatch();
    EXPECT_EQ(d().getBatchTriangleCount(), 0);
}

TEST_F(GLESDrawerTest, TheBatchDrawsWithTheTextureOfItsFirstItem) {
    ASSERT_TRUE(open());
    d().loadSingleImage(solidPixels(16, 16, 255, 0, 0, 255), 16, 16, L"redSprite");
    d().loadSingleImage(solidPixels(16, 16, 0, 0, 255, 255), 16, 16, L"blueSprite");
    Screen screen = frame([](Drawer& d) {
        d.clearBatch();
        d.batchImage(L"redSprite", TwoFloats(0, 0), one, white, 1.0f);
        // An immediate draw between batching and drawBatch binds the blue texture, but the batch
        // must still draw red from its first item.
        d.drawImage(L"blueSprite", TwoFloats(100, 0), one, white, 1.0f);
        d.drawBatch();
    });
    EXPECT_TRUE(near(screen.at(8, 8), Rgb{255, 0, 0}));
    EXPECT_TRUE(near(screen.at(108, 8), Rgb{0, 0, 255}));
    d().clearBatch();
}

TEST_F(GLESDrawerTest, LinesAndBandsUseTheLineImage) {
    ASSERT_TRUE(open());
    const std::vector<TwoFloats> points = {TwoFloats(100, 400), TwoFloats(300, 400)};
    Screen screen = frame([&](Drawer& d) {
        // An unknown line image falls back to the built-in one.
        d.drawLine(L"no such line", TwoFloats(100, 100), TwoFloats(100, 300), white, 1.0f);
        d.drawLine(L"-default-line-", TwoFloats(200, 100), TwoFloats(400, 100), white, 1.0f);
        d.drawConnectedLines(L"no such line", points, {10.0f, 10.0f}, {red, red}, {1.0f, 1.0f});
    });
    // The vertical line covers x 96 to 104 with the line's soft profile.
    EXPECT_GT(screen.at(100, 200).r, 240);
    // The line spans 96 to 104, and pixel 96 + k takes profile value k: 99 gets 255 and 97 gets
    // 33, which is below 60.
    EXPECT_GT(screen.at(99, 200).r, 240);
    EXPECT_LT(screen.at(97, 200).r, 60);
    EXPECT_TRUE(screen.isBlack(105, 200));
    // The line ends at y 300, so nothing is drawn at 305.
    EXPECT_TRUE(screen.isBlack(100, 305));
    // The horizontal one covers y 96 to 104, x 200 to 400.
    EXPECT_GT(screen.at(300, 100).r, 240);
    EXPECT_TRUE(screen.isBlack(300, 106));
    EXPECT_TRUE(screen.isBlack(195, 100));
    // The band is 20 wide, the line profile across it.
    EXPECT_TRUE(near(screen.at(200, 400), Rgb{255, 0, 0}, 8));
    EXPECT_TRUE(screen.isBlack(200, 412));
    EXPECT_TRUE(screen.isBlack(200, 388));
}

TEST_F(GLESDrawerTest, CachedTextSurvivesAgeingOut) {
    ASSERT_TRUE(open());
    d().loadFont(testFontFile, 48.0f, L"Body");
    TextLayout layout;
    // The same layout is passed each frame, so placements worked out once can be reused.
    auto draw = [&](Drawer& d) {
        d.drawTextCached(L"quiet", L"Body", layout, TwoFloats(100, 100), 1000.0f, 0, 1.0f, white,
                         1.0f);
    };
    Screen first = frame(draw);
    EXPECT_GT(first.countLit(0, 0, 1280, 720), 300);
    // Past 1800 frames without a draw the batch is dropped; the layout keeps
    // its placements and the text is drawn from a rebuilt batch.
    for (int i = 0; i < 1805; ++i)
        d().endFrame();
    Screen later = frame(draw);
    EXPECT_EQ(first.rgb, later.rgb);

    // A released font takes its cached drawings with it.
    d().releaseFont(L"Body");
    Screen gone = frame(draw);
    // After the release, the same cached call lights no pixel.
    EXPECT_EQ(gone.countLit(0, 0, 1280, 720), 0);
}

// Characters of the font that are not preloaded, in code order.
std::vector<wchar_t> extraCharacters() {
    // Asks FreeType directly which codes from 0xC0 to below 0x2000 the test font maps, skipping
    // 0xC2. If the library or face cannot be opened, the list is empty and the caller's size
    // assertion fails.
    std::vector<wchar_t> found;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return found;
    const FilePath path = FontFileFinder::find(testFontFile);
    if (FT_New_Face(library, path.getUTF8Path().c_str(), 0, &face) == 0) {
        for (wchar_t c = 0xC0; c < 0x2000; ++c)
            if (c != 0xC2 && FT_Get_Char_Index(face, c) != 0)
                found.push_back(c);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return found;
}

TEST_F(GLESDrawerTest, GlyphsOverflowIntoANewAtlasPicture) {
    ASSERT_TRUE(open());
    d().loadFont(testFontFile, 72.0f, L"Many");
    const std::vector<wchar_t> extra = extraCharacters();
    ASSERT_GT(extra.size(), 100u);
    LogWatch log;
    wchar_t overflowing = 0;
    // A single frame is opened by hand. Each extra character drawn adds its glyph to the font's
    // picture, and the loop stops at the first character that makes the drawer log that a new
    // atlas is needed.
    d().beginFrame();
    for (wchar_t c : extra) {
        d().drawText(std::wstring(1, c), L"Many", TwoFloats(0, 100), 1000.0f, 0, 1.0f, white, 1.0f);
        if (log.contains("GLESDrawer: Need new atlas to accommodate missing glyph.")) {
            overflowing = c;
            break;
        }
    }
    // Closes the frame opened above whether or not an overflow was found.
    fixture.finishFrame();
    ASSERT_NE(overflowing, 0) << "every glyph fitted the first picture";
    const ImageInfo* first = d().getImageInfo(L"ManyA");
    const ImageInfo* second = d().getImageInfo(std::wstring(L"Many") + overflowing);
    ASSERT_NE(second, nullptr);
    // The overflowing glyph lives in another texture, starting at the top-left corner of the new
    // picture.
    EXPECT_NE(first->texture, second->texture);
    EXPECT_EQ(second->uLeft, 0.0f);
    EXPECT_EQ(second->vTop, 0.0f);

    // A text mixing both pictures shows glyphs of both, drawn either way.
    const std::wstring text = std::wstring(L"A") + overflowing + L"A";
    TextLayout layout;
    Screen direct = frame([&](Drawer& d) {
        d.drawText(text, L"Many", TwoFloats(100, 200), 1000.0f, 0, 1.0f, white, 1.0f);
    });
    Screen cached = frame([&](Drawer& d) {
        d.drawTextCached(text, L"Many", layout, TwoFloats(100, 200), 1000.0f, 0, 1.0f, white, 1.0f);
    });
    ASSERT_EQ(layout.placements.size(), 3u);
    // Placement x values are relative to the text's origin at 100, so the middle glyph lies
    // between placements 1 and 2.
    const int middleLeft = 100 + static_cast<int>(layout.placements[1].x);
    const int middleRight = 100 + static_cast<int>(layout.placements[2].x);
    // Pixels are lit both in the middle glyph's span and left of it, so glyphs from both pictures
    // were drawn.
    EXPECT_GT(direct.countLit(middleLeft, 100, middleRight, 260), 100);
    EXPECT_GT(direct.countLit(100, 100, middleLeft, 260), 100);
    EXPECT_EQ(direct.rgb, cached.rgb);

    d().releaseFont(L"Many");
    // Releasing the font removes glyph images from both pictures.
    EXPECT_EQ(d().getImageInfo(L"ManyA"), nullptr);
    EXPECT_EQ(d().getImageInfo(std::wstring(L"Many") + overflowing), nullptr);
}

TEST_F(GLESDrawerTest, AShaderNameNotLoadedKeepsTheCurrentProgram) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(d().loadShader(goodVertex, goodFragment, L"plain"));
    Screen screen = frame([](Drawer& d) {
        d.setShader(L"plain");
        d.setShader(L"missing");
        d.fillRect(TwoFloats(100, 100), TwoFloats(20, 20), white, 1.0f);
        d.setShader(L"");
    });
    // Still the loaded program: green, where the fill was asked for.
    EXPECT_TRUE(near(screen.at(110, 110), Rgb{0, 255, 0}));
    // Exactly 20 × 20 pixels are lit, so the fill drew once, where it was asked for, with no extra
    // draw.
    EXPECT_EQ(screen.countLit(0, 0, 1280, 720), 20 * 20);
}

// Region i's quad starts at vertex 4 i of the atlas's buffer, also when an
// earlier region's name was taken and that region is not kept.
TEST_F(GLESDrawerTest, AtlasRegionsKeepTheirVertexPlaces) {
    ASSERT_TRUE(open());
    // This single image takes the name r0 first, so the atlas's r0 is not kept, while r1 to r3
    // keep their vertex places 4, 8 and 12.
    d().loadSingleImage(solidPixels(8, 8, 255, 0, 0, 255), 8, 8, L"r0");
    FourRegions atlas;
    d().loadTextureAtlas(FourRegions::pixels(), 64, 64, &atlas);
    const ImageInfo* first = d().getImageInfo(L"r0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 8.0f);
    // The kept r0 is the 8-wide single image, whose quad starts its own buffer at vertex 0.
    EXPECT_EQ(first->firstVertex, 0);
    for (int i = 1; i < 4; ++i) {
        const ImageInfo* region = d().getImageInfo(atlas.parts[i].name);
        ASSERT_NE(region, nullptr) << i;
        EXPECT_EQ(region->firstVertex, 4 * i) << i;
        EXPECT_NE(region->texture, first->texture);
    }
    // Each region draws its own part of the picture from its place.
    Screen screen = frame([](Drawer& d) {
        d.drawImage(L"r1", TwoFloats(0, 0), one, white, 1.0f);
        d.drawImage(L"r3", TwoFloats(100, 0), one, white, 1.0f);
    });
    // At local (16, 16), r1 has red 0. r3 has red equal to its alpha, 128 + 16 × 4 = 192, tinted
    // white.
    EXPECT_EQ(screen.at(16, 16).r, 0);
    EXPECT_GT(screen.at(116, 16).r, 100);
}

// Gives the same factors as mode 0, but through the custom-mode path.
class PremultipliedBlend : public BlendMode {
public:
    void apply() override {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
    }
};

// A frame with a bit of everything, one draw after another and with every
// kind of state change between them, drawn with the shortcuts and without:
// the two pictures must be the same to the last bit.
TEST_F(GLESDrawerTest, ShortcutsChangeNoPixelOfABusyScene) {
    ASSERT_TRUE(open());
    // The cast holds because the factory builds a GLESDrawer; setShortcuts exists only on that
    // type.
    GLESDrawer& gles = static_cast<GLESDrawer&>(d());
    FourRegions atlas;
    d().loadTextureAtlas(FourRegions::pixels(), 64, 64, &atlas);
    d().loadSingleImage(halvesPixels(64, 32), 64, 32, L"halves");
    d().loadFont(testFontFile, 36.0f, L"Busy");
    ASSERT_NE(d().getImageInfo(L"BusyA"), nullptr);
    ASSERT_TRUE(d().loadShader(GLESDrawer::defaultVertexSource, GLESDrawer::defaultFragmentSource,
                               L"copy"));
    PremultipliedBlend premultiplied;
    d().addCustomBlendMode(7, &premultiplied);
    const std::wstring names[4] = {L"r0", L"r1", L"r2", L"r3"};
    TextLayout cached;
    const std::vector<TwoFloats> band = {TwoFloats(50, 600), TwoFloats(300, 560),
                                         TwoFloats(600, 640)};
    const std::vector<float> widths = {5, 9, 3};
    const std::vector<Colour> colours = {white, red, blue};
    const std::vector<float> alphas = {1.0f, 0.6f, 0.9f};

    auto scene = [&](Drawer& d) {
        // The scene starts in custom mode 7, so custom modes are also used inside the frame
        // buffer.
        d.setBlendMode(7);
        d.beginFrameBuffer();
        // Fills the whole frame buffer picture, so every later draw there blends over a known
        // colour.
        d.fillRect(TwoFloats(0, 0), d.getDrawingAreaSize(), Colour(0.1f, 0.2f, 0.3f), 1.0f);
        for (int i = 0; i < 40; ++i)
            d.drawImageRotated(names[i % 4], TwoFloats(float(i * 29 % 1200), float(i * 47 % 650)),
                               0.1f * i, TwoFloats(16, 16), TwoFloats(1.5f, 1.5f), white, 0.8f);
        d.drawText(L"inside the frame buffer", L"Busy", TwoFloats(40, 80), 2000.0f, 0, 1.0f, white,
                   1.0f);
        d.endFrameBuffer();
        // The frame buffer picture is drawn onto the screen, under the rest of the scene.
        d.drawImage(d.getFrameBufferImageName(), TwoFloats(0, 0), one, white, 1.0f);
        // Varies image, rotation, sub-image, fill and text by i, and changes blend mode, shader,
        // transform and viewport at set values of i, so the state changes fall between different
        // kinds of draws.
        for (int i = 0; i < 300; ++i) {
            const TwoFloats at(float((i * 37) % 1240), float((i * 53) % 690));
            const Colour tint(1.0f, (i % 7) / 7.0f, (i % 3) / 3.0f);
            const float alpha = 0.3f + (i % 8) * 0.1f;
            if (i % 3 == 0)
                d.drawImageRotated(names[i % 4], at, 0.37f * i, TwoFloats(16, 16),
                                   TwoFloats(0.5f + (i % 4) * 0.5f, 1.0f), tint, alpha);
            else
                d.drawImage(names[i % 4], at, TwoFloats(0.5f + (i % 5) * 0.5f, 1.25f), tint, alpha);
            if (i % 17 == 0)
                d.drawImage(L"halves", at, one, tint, alpha);
            if (i % 23 == 0)
                d.drawSubImage(names[i % 4], at, TwoFloats(0.25f, 0.25f), TwoFloats(0.5f, 0.5f),
                               TwoFloats(2, 2), tint, alpha);
            if (i % 29 == 0)
                d.fillRect(at, TwoFloats(30, 12), tint, alpha);
            if (i % 31 == 0)
                d.drawText(L"Busy " + std::to_wstring(i), L"Busy", at, 400.0f, 0, 0.75f, tint,
                           alpha);
            if (i == 60)
                d.setBlendMode(1);
            if (i == 90)
                d.setBlendMode(7);
            if (i == 120)
                d.setShader(L"copy");
            if (i == 150)
                d.setShader(L"");
            if (i == 180)
                d.translate(TwoFloats(13, -7));
            if (i == 200)
                d.rotate(0.05f, TwoFloats(640, 360));
            if (i == 220) {
                // Draws one image inside a sub-viewport, then returns to the full one.
                d.setSubViewport(TwoFloats(100, 100), TwoFloats(640, 360));
                d.drawImage(L"r2", TwoFloats(10, 10), TwoFloats(3, 3), white, 1.0f);
                d.resetViewport();
            }
            if (i == 240)
                d.fillGradientRect(at, TwoFloats(200, 40), red, blue, 1.0f, 0.2f);
        }
        d.drawTextCached(L"cached text", L"Busy", cached, TwoFloats(700, 650), 800.0f, 0, 1.0f,
                         white, 0.9f);
        // A batch of images alone, turned and tinted, and one with a band.
        d.clearBatch();
        for (int i = 0; i < 60; ++i) {
            // Rotates each 40 by 40 square by 0.3 × i radians around its centre, giving corners in
            // the same order batchImageQuad is given above.
            const float c = std::cos(0.3f * i);
            const float n = std::sin(0.3f * i);
            const TwoFloats centre(float(i * 41 % 1200), float(i * 19 % 700));
            TwoFloats corners[4];
            const TwoFloats local[4] = {TwoFloats(-20, -20), TwoFloats(-20, 20), TwoFloats(20, -20),
                                        TwoFloats(20, 20)};
            for (int k = 0; k < 4; ++k)
                corners[k] = centre + TwoFloats(local[k].x * c - local[k].y * n,
                                                local[k].x * n + local[k].y * c);
            d.batchImageQuad(names[i % 4], corners, Colour(0.9f, (i % 3) / 3.0f, 0.4f),
                             0.45f + (i % 6) * 0.1f);
        }
        d.drawBatch();
        // Drawn again, after a fill so faint that its colour is all but
        // zero, and after one in an ordinary colour, moved each time.
        d.fillRect(TwoFloats(0, 0), TwoFloats(1, 1), white, 1.0e-35f);
        // The translates add up, so the second drawBatch is offset by (5, 3) and the third by (5 −
        // 9, 3 + 4) = (−4, 7).
        d.translate(TwoFloats(5, 3));
        d.drawBatch();
        d.fillRect(TwoFloats(0, 0), TwoFloats(1, 1), red, 0.3f);
        d.translate(TwoFloats(-9, 4));
        d.drawBatch();
        // A new batch, this time mixing images with a band.
        d.clearBatch();
        for (int i = 0; i < 50; ++i)
            d.batchImage(names[i % 4], TwoFloats(float(i * 23 % 1200), float(i * 13 % 700)), one,
                         Colour(0.5f, 1.0f, (i % 5) / 5.0f), 0.7f);
        d.batchConnectedLines(L"r3", band, widths, colours, alphas);
        d.drawBatch();
        d.drawLine(L"-default-line-", TwoFloats(20, 700), TwoFloats(1200, 20), white, 1.0f);
        d.drawConnectedLines(L"r1", band, widths, colours, alphas);
        d.drawImage(L"r0", TwoFloats(1200, 650), one, white, 1.0f);
    };

    Screen shortcuts = frame(scene);
    // The same scene is drawn with shortcuts off and then on again. All three pictures must match,
    // and turning shortcuts back on must reproduce the first picture.
    gles.setShortcuts(false);
    Screen oneByOne = frame(scene);
    gles.setShortcuts(true);
    Screen again = frame(scene);
    ASSERT_EQ(shortcuts.rgb.size(), oneByOne.rgb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shortcuts.rgb.size(); ++i)
        differing += shortcuts.rgb[i] != oneByOne.rgb[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(again.rgb, shortcuts.rgb);
    // The scene drew something nearly everywhere.
    EXPECT_GT(shortcuts.countLit(0, 0, 1280, 720, 20), 1280 * 720 / 2);
}

// With GL_LESS, a fill at the same depth as an earlier one fails, so only the first of two
// overlapping fills shows.
class DepthTestOn : public BlendMode {
public:
    void apply() override {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    }
};

class DepthTestOff : public BlendMode {
public:
    // Turns the depth test off again, so it does not stay on into later frames.
    void apply() override { glDisable(GL_DEPTH_TEST); }
};

// The drawer leaves out clearing depth while nothing can have written it;
// a blend mode that turns the depth test on must still find it cleared in
// every frame, also in a frame whose start left the clear out.
TEST_F(GLESDrawerTest, ACustomBlendModeFindsDepthClearedEachFrame) {
    ASSERT_TRUE(open());
    DepthTestOn on;
    DepthTestOff off;
    d().addCustomBlendMode(20, &on);
    d().addCustomBlendMode(21, &off);
    // Three frames that never write depth, after which the drawer may skip clearing depth at frame
    // start.
    for (int i = 0; i < 3; ++i)
        frame([](Drawer& d) { d.fillRect(TwoFloats(0, 0), TwoFloats(5, 5), white, 1.0f); });
    // Each of these frames turns the depth test on. Depth left from the previous frame's red fill
    // would make the new red fill fail as well, so red at (20, 20) shows that depth was cleared.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Screen screen = frame([](Drawer& d) {
            d.setBlendMode(20);
            // The second fill lies at the first's depth and fails the test.
            d.fillRect(TwoFloats(10, 10), TwoFloats(20, 20), red, 1.0f);
            d.fillRect(TwoFloats(10, 10), TwoFloats(20, 20), blue, 1.0f);
            // Mode 21 switches the depth test off before the frame ends, so the next frame starts
            // the same way.
            d.setBlendMode(21);
        });
        EXPECT_TRUE(near(screen.at(20, 20), Rgb{255, 0, 0}));
    }
}

} // namespace
