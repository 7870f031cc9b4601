#include "tests/immediate/DrawerFixture.h"

#include <GL/gl.h>

void DrawerTest::TearDown() {
    // Nothing a drawer did may have left an OpenGL error behind.
    if (window != nullptr && window->ok() && drawer != nullptr) {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // As in the application: the context goes first, then the drawer,
    // whose destructor makes no OpenGL call.
    window.reset();
    drawer.reset();
}

bool DrawerTest::start(int windowWidth, int windowHeight, int ratioMode, int drawingWidth,
                       int drawingHeight) {
    window = std::make_unique<GLTestWindow>(windowWidth, windowHeight);
    if (!window->ok()) {
        ADD_FAILURE() << "no OpenGL window: " << SDL_GetError();
        return false;
    }
    if (!GetParam()->supported()) {
        // Only the shader drawer can be missing, on a machine without
        // OpenGL 2.0, vertex array objects and GLSL 1.50.
        GTEST_MESSAGE_("Skipped", ::testing::TestPartResult::kSkip)
            << GetParam()->name << " is not supported on this context";
        return false;
    }
    drawer = GetParam()->make();
    const AppSettings settings = makeSettings(drawingWidth, drawingHeight, ratioMode);
    drawer->initialise(windowWidth, windowHeight, settings);
    return true;
}

Screen DrawerTest::screen() {
    return readScreen(*drawer, window->width(), window->height());
}

const ImageInfo& DrawerTest::info(const std::wstring& name) {
    static const ImageInfo none;
    const ImageInfo* image = drawer->getImageInfo(name);
    EXPECT_NE(image, nullptr) << "no image named that";
    return image != nullptr ? *image : none;
}

void DrawerTest::loadImage(const TestPicture& picture, const std::wstring& name) {
    drawer->loadSingleImage(picture.pixels, picture.width, picture.height, name);
}

std::string drawerKindName(const ::testing::TestParamInfo<const DrawerKind*>& info) {
    return info.param->name;
}
