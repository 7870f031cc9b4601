#pragma once

#include "drawing/Drawer.h"
#include "src/AppSettings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A hidden SDL window with an OpenGL context of its own, made current; the
// attributes are those the application asks for (RGBA 8 bits, depth 16,
// double buffering, no core profile).
class GLTestWindow {
public:
    GLTestWindow(int width, int height);
    ~GLTestWindow();
    GLTestWindow(const GLTestWindow&) = delete;
    GLTestWindow& operator=(const GLTestWindow&) = delete;

    bool isReady() const { return context != nullptr; }
    void swap();

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// The first OpenGL error pending, draining them all; 0 when there is none.
unsigned firstGLError();

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// A read-back window: readScreen's rows run bottom first, at() takes y from
// the top like drawing units.
struct Screen {
    std::vector<unsigned char> rgb;
    int width = 0;
    int height = 0;

    Rgb at(int x, int yFromTop) const;
    bool isBlack(int x, int yFromTop) const;
    // Pixels whose brightest channel is above the threshold, inside the
    // rectangle (window pixels, y from the top).
    int countLit(int left, int top, int right, int bottom, int threshold = 40) const;
};

::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, int tolerance = 3);

// A new[] buffer of width x height pixels of one premultiplied colour.
unsigned char* solidPixels(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                           unsigned char a);
// Left half opaque red, right half opaque blue.
unsigned char* halvesPixels(int width, int height);

AppSettings makeSettings(int drawingWidth, int drawingHeight, int ratioMode);

// Makes a drawer of one kind, so one table of cases runs against each.
struct DrawerFactory {
    std::string name;
    std::function<std::shared_ptr<Drawer>()> make;
};

std::ostream& operator<<(std::ostream& out, const DrawerFactory& factory);

// A drawer initialised in a fresh window; checks after every test that no
// OpenGL error is pending, then deletes the context before the drawer (the
// application's order: the drawer's destructor makes no OpenGL call).
class DrawerFixture {
public:
    ~DrawerFixture();

    // False (with a failure) when no window or context could be made.
    bool open(const DrawerFactory& factory, int windowWidth, int windowHeight,
              int drawingWidth = 1280, int drawingHeight = 720,
              int ratioMode = AppSettings::KeepRatio);
    Screen read();
    // Reads the frame, ends it and swaps.
    Screen finishFrame();
    void close();

    std::unique_ptr<GLTestWindow> window;
    std::shared_ptr<Drawer> drawer;
};

class DrawerPixelTest : public ::testing::TestWithParam<DrawerFactory> {
protected:
    bool open(int windowWidth = 1280, int windowHeight = 720, int drawingWidth = 1280,
              int drawingHeight = 720, int ratioMode = AppSettings::KeepRatio) {
        return fixture.open(GetParam(), windowWidth, windowHeight, drawingWidth, drawingHeight,
                            ratioMode);
    }
    void TearDown() override { fixture.close(); }

    Drawer& d() { return *fixture.drawer; }

    DrawerFixture fixture;
};

// The Prociono font that fonts-prociono installs, found by the font lookup.
constexpr const wchar_t* testFontFile = L"Prociono";
