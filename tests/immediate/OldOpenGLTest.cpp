// The machines the fixed-function drawer is for, made by Mesa's overrides,
// which ctest sets for each run of this program: OpenGL 1.5 without
// shaders, and OpenGL 2.1 with GLSL 1.20 and without vertex array objects
// (where Mesa also drops the EXT frame-buffer objects, leaving the ARB ones).
#include "tests/immediate/DrawerFixture.h"

#include "drawing/TextLayout.h"
#include "tests/common/TestLog.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

const Colour white(1.0f, 1.0f, 1.0f);
const Colour red(1.0f, 0.0f, 0.0f);

class OldOpenGLTest : public DrawerTest {};

} // namespace

// When `start()` reports false the test ends at once, and nothing below is checked.
TEST_P(OldOpenGLTest, DrawsWithoutShadersWhereTheShaderDrawerCannot) {
    LogWatch log;
    if (!start())
        return;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* wanted = std::getenv("MESA_GL_VERSION_OVERRIDE");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(wanted, nullptr) << "run by ctest, which sets the override";
    // The override only has to match the start of `GL_VERSION`, so an override of "2.1" accepts
    // any version string that begins "2.1".
    ASSERT_EQ(std::strncmp(version, wanted, std::strlen(wanted)), 0)
        << "the override did not take: " << version;
    // Shader support is answered from the ARB shader objects (which Mesa's
    // extension override drops here) as well as OpenGL 2.0.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // `strtod` reads only the leading number, so a version string beginning "1.5" gives 1.5 and no
    // shaders. The extension is searched with its trailing space, so a longer name that merely
    // begins with the same text does not count.
    const bool shaders = std::strtod(version, nullptr) >= 2.0 && extensions != nullptr &&
                         std::strstr(extensions, "GL_ARB_shader_objects ") != nullptr;

    EXPECT_EQ(drawer->canSupport(Drawer::Shaders), shaders);
    EXPECT_TRUE(drawer->canSupport(Drawer::FrameBuffer));
    EXPECT_TRUE(log.contains("GLImmediateDrawer: Frame buffer initialised."));
    // `loadShader` must agree with `canSupport(Shaders)`: it succeeds only where the context can
    // run shaders.
    EXPECT_EQ(drawer->loadShader(immediateDrawerKind().levelVertexShader,
                                 immediateDrawerKind().levelFragmentShader, L"level"),
              shaders);
    if (!shaders) {
        EXPECT_TRUE(log.contains("GLImmediateDrawer: canSupport(Shaders): 0"));
        EXPECT_FALSE(log.contains("GLImmediateDrawer: canSupport(Shaders): 1"));
        EXPECT_TRUE(log.contains(
            "GLImmediateDrawer: System does not support shaders. Shader level not loaded."));
    }
    // Without shaders, choosing one is harmless.
    drawer->setShader(L"level");
    drawer->addUniform(L"level");
    drawer->setUniform(L"level", 0.75f);
    drawer->fillRect(TwoFloats(600.0f, 600.0f), TwoFloats(20.0f, 20.0f), red, 1.0f);
    // The middle of the 20 x 20 square at (600, 600). With the level shader at 0.75 the red comes
    // out as grey 191 (0.75 x 255); without shaders it stays plain red.
    const Rgb shaded = screen().at(610, 610);
    if (shaders)
        EXPECT_LE(shaded.distance(Rgb{191, 191, 191}), 3) << shaded;
    else
        EXPECT_LE(shaded.distance(Rgb{255, 0, 0}), 3) << shaded;
    drawer->setShader(L"");

    loadImage(solidPixels(4, 4, 255, 255, 255, 255), L"white");
    drawer->loadFont(L"Prociono", 24.0f, L"F");
    // Glyph images are named by the font name followed by the character, so "F" + "A" shows that
    // the font loaded.
    ASSERT_NE(drawer->getImageInfo(L"FA"), nullptr);

    drawer->beginFrame();
    drawer->beginFrameBuffer();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(1280.0f, 720.0f), Colour(0, 0, 0), 1.0f);
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(10.0f, 10.0f), red, 1.0f);
    drawer->endFrameBuffer();
    // The frame-buffer image at unit scale from the origin puts the red 10 x 10 square drawn
    // inside it back at (0, 0), where (5, 5) samples it.
    drawer->drawImage(drawer->getFrameBufferImageName(), TwoFloats(0.0f, 0.0f),
                      TwoFloats(1.0f, 1.0f), white, 1.0f);
    // The 4 x 4 image at scale 10 covers x and y 100..140. Red at alpha 0.5 over black gives 128,
    // 0, 0 at (120, 120).
    drawer->drawImage(L"white", TwoFloats(100.0f, 100.0f), TwoFloats(10.0f, 10.0f), red, 0.5f);
    drawer->drawLine(L"", TwoFloats(300.0f, 100.0f), TwoFloats(500.0f, 100.0f), white, 1.0f);
    drawer->drawText(L"Old but sound", L"F", TwoFloats(100.0f, 400.0f), 1000.0f, TextLayout::Left,
                     1.0f, white, 1.0f);
    const Screen s = screen();
    EXPECT_LE(s.at(5, 5).distance(Rgb{255, 0, 0}), 3) << s.at(5, 5);
    EXPECT_LE(s.at(120, 120).distance(Rgb{128, 0, 0}), 3) << s.at(120, 120);
    EXPECT_GT(s.at(400, 100).maxChannel(), 240);
    int textLit = 0;
    // A window around the text, which stands on the baseline at y = 400 and starts at x = 100; a
    // few hundred bright pixels show that the glyphs drew.
    for (int y = 370; y < 410; ++y)
        for (int x = 90; x < 400; ++x)
            if (s.at(x, y).maxChannel() > 100)
                ++textLit;
    EXPECT_GT(textLit, 300);
}

INSTANTIATE_TEST_SUITE_P(Immediate, OldOpenGLTest, ::testing::Values(&immediateDrawerKind()),
                         drawerKindName);
