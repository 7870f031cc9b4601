// The machine the fixed-function drawer is for: Mesa made to offer only
// OpenGL 1.5 (ctest sets MESA_GL_VERSION_OVERRIDE for this program), so the
// shader drawer is unavailable and this drawer must do without shaders.
#include "tests/immediate/DrawerFixture.h"

#include "drawing/TextLayout.h"
#include "tests/common/TestLog.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

const Colour white(1.0f, 1.0f, 1.0f);
const Colour red(1.0f, 0.0f, 0.0f);

class OldOpenGLTest : public DrawerTest {};

} // namespace

TEST_P(OldOpenGLTest, DrawsWithoutShadersWhereTheShaderDrawerCannot) {
    LogWatch log;
    if (!start())
        return;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(std::strncmp(version, "1.5", 3), 0) << "the override did not take: " << version;

    EXPECT_FALSE(drawer->canSupport(Drawer::Shaders));
    EXPECT_TRUE(log.contains("GLImmediateDrawer: canSupport(Shaders): 0"));
    EXPECT_FALSE(drawer->loadShader(immediateDrawerKind().levelVertexShader,
                                    immediateDrawerKind().levelFragmentShader, L"level"));
    EXPECT_TRUE(log.contains(
        "GLImmediateDrawer: System does not support shaders. Shader level not loaded."));
    // Selecting shaders is harmless without them.
    drawer->setShader(L"level");
    drawer->addUniform(L"level");
    drawer->setUniform(L"level", 0.5f);
    drawer->setShader(L"");

    loadImage(solidPixels(4, 4, 255, 255, 255, 255), L"white");
    drawer->loadFont(L"Prociono", 24.0f, L"F");
    ASSERT_NE(drawer->getImageInfo(L"FA"), nullptr);

    drawer->beginFrame();
    drawer->beginFrameBuffer();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(1280.0f, 720.0f), Colour(0, 0, 0), 1.0f);
    drawer->fillRect(TwoFloats(0.0f, 0.0f), TwoFloats(10.0f, 10.0f), red, 1.0f);
    drawer->endFrameBuffer();
    drawer->drawImage(drawer->getFrameBufferImageName(), TwoFloats(0.0f, 0.0f),
                      TwoFloats(1.0f, 1.0f), white, 1.0f);
    drawer->drawImage(L"white", TwoFloats(100.0f, 100.0f), TwoFloats(10.0f, 10.0f), red, 0.5f);
    drawer->drawLine(L"", TwoFloats(300.0f, 100.0f), TwoFloats(500.0f, 100.0f), white, 1.0f);
    drawer->drawText(L"Old but sound", L"F", TwoFloats(100.0f, 400.0f), 1000.0f, TextLayout::Left,
                     1.0f, white, 1.0f);
    const Screen s = screen();
    EXPECT_LE(s.at(5, 5).distance(Rgb{255, 0, 0}), 3) << s.at(5, 5);
    EXPECT_LE(s.at(120, 120).distance(Rgb{128, 0, 0}), 3) << s.at(120, 120);
    EXPECT_GT(s.at(400, 100).maxChannel(), 240);
    int textLit = 0;
    for (int y = 370; y < 410; ++y)
        for (int x = 90; x < 400; ++x)
            if (s.at(x, y).maxChannel() > 100)
                ++textLit;
    EXPECT_GT(textLit, 300);
}

INSTANTIATE_TEST_SUITE_P(Immediate, OldOpenGLTest, ::testing::Values(&immediateDrawerKind()),
                         drawerKindName);
