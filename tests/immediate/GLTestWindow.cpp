/*
 * Provides what the drawer tests run on: a hidden SDL window with a current OpenGL context, a
 * Screen that answers pixel, count and bounding-box questions about the bytes a drawer reads back,
 * helpers that build RGBA pictures pixel by pixel, and a DrawerKind record for each of the two
 * drawers. SDL video is started once, by the first window, and never shut down. A window must
 * exist and be current before a kind's supported check runs or a drawer is made and initialised.
 */
#include "tests/immediate/GLTestWindow.h"

#include "drawing/GLESDrawer.h"
#include "drawing/GLImmediateDrawer.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace {

// The lambda runs only on the first call; later calls return its stored result, so a failed start
// is never retried and every later window has ok() false.
bool videoStarted() {
    static const bool started = [] {
        // Without a session bus SDL's attempt to reach one leaks inside
        // libdbus; the tests have no use for the bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
        // Video stays up for the whole program: shutting it down at exit
        // unloads the OpenGL driver before the leak check can name it.
        return SDL_Init(SDL_INIT_VIDEO) == 0;
    }();
    return started;
}

} // namespace

// w and h are set before anything can fail, so width() and height() report the requested size even
// when no window or context was made; only ok() tells whether the window is usable.
GLTestWindow::GLTestWindow(int width, int height) : w(width), h(height) {
    if (!videoStarted())
        return;
    // Set before the window and context below are created.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Hidden: the back buffer is read all the same, and no other test's
    // window on the same display is covered.
    window =
        SDL_CreateWindow("drawer test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // With no window no context is tried; context stays null, so ok() is false.
    if (window == nullptr)
        return;
    context = SDL_GL_CreateContext(window);
    if (context != nullptr)
        SDL_GL_MakeCurrent(window, context);
}

// Each handle is released only if it was made, so a window whose constructor stopped early is torn
// down without calls on null handles.
GLTestWindow::~GLTestWindow() {
    // The drawer is released after the context, as in the application.
    if (context != nullptr)
        SDL_GL_DeleteContext(context);
    if (window != nullptr)
        SDL_DestroyWindow(window);
}

void GLTestWindow::swap() {
    SDL_GL_SwapWindow(window);
}

int Rgb::maxChannel() const {
    return std::max(r, std::max(g, b));
}

// For (255, 0, 0) against (250, 3, 10) this is max(5, 3, 10) = 10.
int Rgb::distance(const Rgb& other) const {
    return std::max(std::abs(r - other.r), std::max(std::abs(g - other.g), std::abs(b - other.b)));
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Screen::Screen(int width, int height, std::vector<unsigned char> bytes)
    : w(width), h(height), rgb(std::move(bytes)) {}

// Out-of-range coordinates, or fewer than w*h*3 bytes, give (-1, -1, -1), which is below any
// threshold and far from any real colour. Rows are flipped: at 1280x720, (10, 40) reads byte ((719
// - 40) * 1280 + 10) * 3 = 2607390.
Rgb Screen::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h ||
        rgb.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3)
        return Rgb{-1, -1, -1};
    const std::size_t index = (static_cast<std::size_t>(h - 1 - y) * w + x) * 3;
    return Rgb{rgb[index], rgb[index + 1], rgb[index + 2]};
}

int Screen::countLit(int threshold) const {
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y).maxChannel() > threshold)
                ++count;
    return count;
}

// Bounds start at the first lit pixel and only grow; with nothing lit the outputs are left as they
// were, so check the result first.
bool Screen::litBounds(int* left, int* top, int* right, int* bottom, int threshold) const {
    bool any = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (at(x, y).maxChannel() <= threshold)
                continue;
            if (!any) {
                *left = *right = x;
                *top = *bottom = y;
                any = true;
            }
            *left = std::min(*left, x);
            *right = std::max(*right, x);
            *top = std::min(*top, y);
            *bottom = std::max(*bottom, y);
        }
    }
    return any;
}

Screen readScreen(Drawer& drawer, int width, int height) {
    std::vector<unsigned char> rgb;
    drawer.readScreen(rgb);
    return Screen(width, height, std::move(rgb));
}

// Rows run top row first, 4 bytes a pixel, no padding; pixel must return at least four values. The
// new[] buffer passes to the caller inside the TestPicture.
TestPicture makePixels(int width, int height,
                       const std::function<std::vector<int>(int x, int y)>& pixel) {
    unsigned char* pixels = new unsigned char[static_cast<std::size_t>(width) * height * 4];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::vector<int> p = pixel(x, y);
            unsigned char* out = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<unsigned char>(p[k]);
        }
    }
    return TestPicture{pixels, width, height};
}

TestPicture solidPixels(int width, int height, int r, int g, int b, int a) {
    return makePixels(width, height, [=](int, int) { return std::vector<int>{r, g, b, a}; });
}

// regions points into list's storage, so list must not be resized afterwards.
TestAtlas::TestAtlas(std::vector<AtlasRegion> regionList) : list(std::move(regionList)) {
    regionCount = static_cast<int>(list.size());
    regions = list.data();
}

AppSettings makeSettings(int drawingWidth, int drawingHeight, int ratioMode) {
    AppSettings settings;
    settings.drawingWidth = drawingWidth;
    settings.drawingHeight = drawingHeight;
    settings.ratioMode = ratioMode;
    return settings;
}

// Built on the first call; its address stays valid for the program, which allDrawerKinds relies
// on.
const DrawerKind& shaderDrawerKind() {
    static const DrawerKind kind{
        "GLESDrawer",
        [] { return std::make_shared<GLESDrawer>(); },
        [] { return GLESDrawer::isSupported(); },
        L"#version 150\n"
        L"in vec4 tbkVertexPosition;\n"
        L"uniform mat4x4 tbkProjectionMatrix;\n"
        L"uniform mat4x4 tbkModelviewMatrix;\n"
        L"void main() { gl_Position = tbkModelviewMatrix * tbkVertexPosition * "
        L"tbkProjectionMatrix; }\n",
        L"#version 150\n"
        L"uniform float level;\n"
        L"out vec4 out_FragColor;\n"
        L"void main() { out_FragColor = vec4(level, level, level, 1.0); }\n",
        "GLESDrawer: "};
    return kind;
}

// Always supported; its level shaders use GLSL 1.10 and ftransform().
const DrawerKind& immediateDrawerKind() {
    static const DrawerKind kind{
        "GLImmediateDrawer",
        [] { return std::make_shared<GLImmediateDrawer>(); },
        [] { return true; },
        L"#version 110\n"
        L"void main() { gl_Position = ftransform(); }\n",
        L"#version 110\n"
        L"uniform float level;\n"
        L"void main() { gl_FragColor = vec4(level, level, level, 1.0); }\n",
        "GLImmediateDrawer: "};
    return kind;
}

// The shader drawer comes first, so in the agreement test pictures[0] is its picture.
const std::vector<const DrawerKind*>& allDrawerKinds() {
    static const std::vector<const DrawerKind*> kinds = {&shaderDrawerKind(),
                                                         &immediateDrawerKind()};
    return kinds;
}
