/*
 * Gives the drawing tests a hidden OpenGL window, pixel read-back helpers and a fixture that runs
 * a drawer inside that window. DrawerFixture::open builds a GLTestWindow, whose video subsystem is
 * started once per process, then makes the drawer through the factory and initialises it in the
 * current context. read copies the drawer's screen into a Screen, and finishFrame reads, checks
 * OpenGL errors, ends the frame and swaps, in that order. Screen turns y from the top into the
 * bottom-first row order of the read-back bytes. close checks that no error is pending, then
 * releases the window before the drawer.
 */
#include "tests/drawing/GLTestSupport.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// SDL's video stays up for the whole test program: shutting it down between
// tests would unload the OpenGL driver while its allocations live on, and
// the leak checker could no longer tell whose they are.
bool initialiseVideo() {
    // Without a session bus SDL's attempt to reach one leaks inside libdbus;
    // the tests have no use for the bus, so SDL is told there is none.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // The static runs SDL_InitSubSystem on the first call only; every later call returns that
    // first result, so a failed start is reported again but never retried.
    static const bool ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return ready;
}

} // namespace

// On each failure a non-fatal test failure is added and the constructor returns with context still
// null, which is what isReady reports to the caller.
GLTestWindow::GLTestWindow(int width, int height) {
    if (!initialiseVideo()) {
        ADD_FAILURE() << "SDL video: " << SDL_GetError();
        return;
    }
    // A window with 8 alpha bits is asked for first; if SDL refuses it, the same request is made
    // again with no alpha, and the loop stops at the first window made.
    for (int alphaBits : {8, 0}) {
        // Resetting first keeps the attributes of the previous try, or of an earlier window, from
        // carrying into this request.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("drawing test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window != nullptr)
            break;
    }
    if (window == nullptr) {
        ADD_FAILURE() << "SDL window: " << SDL_GetError();
        return;
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        ADD_FAILURE() << "OpenGL context: " << SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    // A swap interval of 0 lets swap return without waiting for the display's refresh.
    SDL_GL_SetSwapInterval(0);
}

GLTestWindow::~GLTestWindow() {
    // The context goes before the window it was made for.
    if (context != nullptr)
        SDL_GL_DeleteContext(context);
    if (window != nullptr)
        SDL_DestroyWindow(window);
}

void GLTestWindow::swap() {
    SDL_GL_SwapWindow(window);
}

unsigned firstGLError() {
    unsigned first = GL_NO_ERROR;
    // glGetError hands back one pending flag per call and clears it, so the loop drains them while
    // keeping only the first; it reads at most 32 times, so it always ends.
    for (int i = 0; i < 32; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (first == GL_NO_ERROR)
            first = error;
    }
    return first;
}

Rgb Screen::at(int x, int yFromTop) const {
    // Outside the screen each channel is -1, which no read byte can be, so near against any real
    // colour fails and isBlack is false.
    if (x < 0 || x >= width || yFromTop < 0 || yFromTop >= height)
        return Rgb{-1, -1, -1};
    // Example: height 720, yFromTop 0 gives row 719, the last row of the buffer, which is the top
    // of the window; each pixel is 3 bytes.
    const std::size_t index =
        (static_cast<std::size_t>(height - 1 - yFromTop) * width + static_cast<std::size_t>(x)) * 3;
    return Rgb{rgb[index], rgb[index + 1], rgb[index + 2]};
}

bool Screen::isBlack(int x, int yFromTop) const {
    const Rgb p = at(x, yFromTop);
    return p.r == 0 && p.g == 0 && p.b == 0;
}

// The rectangle takes left and top, leaves out right and bottom, and is clipped to the screen:
// countLit(-5, 0, 2, 1) looks at (0,0) and (1,0) only.
int Screen::countLit(int left, int top, int right, int bottom, int threshold) const {
    int lit = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
            const Rgb p = at(x, y);
            // The comparison's bool adds 1 for a lit pixel and 0 otherwise.
            lit += std::max({p.r, p.g, p.b}) > threshold;
        }
    }
    return lit;
}

::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, int tolerance) {
    // Each channel is held to the tolerance on its own, inclusive: with 3, a red of 10 against 13
    // passes and against 14 fails.
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

unsigned char* solidPixels(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                           unsigned char a) {
    // Four bytes per pixel in R, G, B, A order, row after row; the caller owns the new[] buffer
    // and must release it with delete[].
    unsigned char* pixels = new unsigned char[static_cast<std::size_t>(width) * height * 4];
    for (int i = 0; i < width * height; ++i) {
        pixels[i * 4] = r;
        pixels[i * 4 + 1] = g;
        pixels[i * 4 + 2] = b;
        pixels[i * 4 + 3] = a;
    }
    return pixels;
}

unsigned char* halvesPixels(int width, int height) {
    unsigned char* pixels = solidPixels(width, height, 255, 0, 0, 255);
    for (int y = 0; y < height; ++y) {
        // Example: width 5 starts the blue half at column 2, so columns 0 and 1 are red and, for
        // odd widths, the middle column is blue.
        for (int x = width / 2; x < width; ++x) {
            unsigned char* p = pixels + (y * width + x) * 4;
            p[0] = 0;
            // Green is already 0 and alpha stays 255 from solidPixels, so only red and blue
            // change.
            p[2] = 255;
        }
    }
    return pixels;
}

AppSettings makeSettings(int drawingWidth, int drawingHeight, int ratioMode) {
    // Every other setting keeps the value AppSettings gives it by default.
    AppSettings settings;
    settings.drawingWidth = drawingWidth;
    settings.drawingHeight = drawingHeight;
    settings.ratioMode = ratioMode;
    return settings;
}

std::ostream& operator<<(std::ostream& out, const DrawerFactory& factory) {
    // GoogleTest prints a parameter through this operator, so failures name the drawer kind.
    return out << factory.name;
}

DrawerFixture::~DrawerFixture() {
    close();
}

bool DrawerFixture::open(const DrawerFactory& factory, int windowWidth, int windowHeight,
                         int drawingWidth, int drawingHeight, int ratioMode) {
    // Closing first lets open be called again: the previous window and drawer are checked and
    // released before new ones are made.
    close();
    // The window, and so the current context, exists before the drawer is made and initialised.
    window = std::make_unique<GLTestWindow>(windowWidth, windowHeight);
    if (!window->isReady())
        return false;
    drawer = factory.make();
    if (drawer == nullptr) {
        ADD_FAILURE() << "no drawer";
        return false;
    }
    drawer->initialise(windowWidth, windowHeight,
                       makeSettings(drawingWidth, drawingHeight, ratioMode));
    EXPECT_EQ(firstGLError(), 0u) << "after initialise";
    return true;
}

// Needs a successful open; the size comes from the drawer's window size rather than from the bytes
// read.
Screen DrawerFixture::read() {
    Screen screen;
    drawer->readScreen(screen.rgb);
    screen.width = static_cast<int>(drawer->getWindowSize().x);
    screen.height = static_cast<int>(drawer->getWindowSize().y);
    return screen;
}

Screen DrawerFixture::finishFrame() {
    // The pixels are read before endFrame and the swap, since OpenGL leaves the back buffer's
    // content undefined after a swap.
    Screen screen = read();
    EXPECT_EQ(firstGLError(), 0u) << "OpenGL error after the frame's drawing";
    drawer->endFrame();
    window->swap();
    return screen;
}

void DrawerFixture::close() {
    // glGetError needs a current context, so the check runs only when the window made one.
    if (window != nullptr && window->isReady()) {
        EXPECT_EQ(firstGLError(), 0u) << "OpenGL error left pending";
    }
    // The window goes first, deleting the context before the drawer is destroyed.
    window.reset();
    drawer.reset();
}
