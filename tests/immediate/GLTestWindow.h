#pragma once

#include "drawing/Drawer.h"
#include "src/AppSettings.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A hidden SDL window with the OpenGL context SDL gives by default (a
// compatibility context), made current, with the attributes the
// application asks for: 8-bit RGBA, 16-bit depth, double buffering.
class GLTestWindow {
public:
    GLTestWindow(int width, int height);
    ~GLTestWindow();
    GLTestWindow(const GLTestWindow&) = delete;
    GLTestWindow& operator=(const GLTestWindow&) = delete;

    bool ok() const { return context != nullptr; }
    int width() const { return w; }
    int height() const { return h; }
    void swap();

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int w;
    int h;
};

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    int maxChannel() const;
    // The largest difference of one channel.
    int distance(const Rgb& other) const;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

// What Drawer::readScreen gave: rows from the bottom of the window up.
class Screen {
public:
    Screen(int width, int height, std::vector<unsigned char> rgb);
    // The pixel in column x of row y counted from the window's top.
    Rgb at(int x, int y) const;
    int width() const { return w; }
    int height() const { return h; }
    // Pixels whose brightest channel exceeds the threshold.
    int countLit(int threshold = 40) const;
    // Bounding box (left, top, right, bottom, inclusive) of the lit pixels;
    // false when none is lit.
    bool litBounds(int* left, int* top, int* right, int* bottom, int threshold = 40) const;
    const std::vector<unsigned char>& bytes() const { return rgb; }

private:
    int w;
    int h;
    std::vector<unsigned char> rgb;
};

Screen readScreen(Drawer& drawer, int width, int height);

// A new[] buffer of premultiplied RGBA pixels with its size.
struct TestPicture {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Each pixel made by the function from its column and row (top row 0):
// {r, g, b, a}, already premultiplied.
TestPicture makePixels(int width, int height,
                       const std::function<std::vector<int>(int x, int y)>& pixel);
TestPicture solidPixels(int width, int height, int r, int g, int b, int a);

// A texture atlas with regions kept in a vector.
class TestAtlas : public TextureAtlas {
public:
    explicit TestAtlas(std::vector<AtlasRegion> regionList);
    std::vector<AtlasRegion> list;
};

// One drawer implementation as the shared tests see it.
struct DrawerKind {
    const char* name;
    std::function<std::shared_ptr<Drawer>()> make;
    // Whether the drawer can run on the current context.
    std::function<bool()> supported;
    // A shader pair that builds and fills every fragment with the float
    // uniform "level" as grey (premultiplied, opaque).
    std::wstring levelVertexShader;
    std::wstring levelFragmentShader;
    // The drawer's log tag, "GLESDrawer: " or "GLImmediateDrawer: ".
    std::string tag;
};

const DrawerKind& shaderDrawerKind();
const DrawerKind& immediateDrawerKind();
const std::vector<const DrawerKind*>& allDrawerKinds();

AppSettings makeSettings(int drawingWidth, int drawingHeight, int ratioMode);
