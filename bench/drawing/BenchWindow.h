#pragma once

#include "drawing/Drawer.h"

#include <SDL.h>
#include <memory>

// Which drawer a benchmark measures.
enum class Kind { Shader, Immediate };

// A window with an OpenGL context of the game's attributes (8-bit colour,
// 16-bit depth, double buffered, no vsync) for one drawer of a benchmark.
class BenchWindow {
public:
    BenchWindow(const char* title, int width, int height, Uint32 extraFlags);

    bool open() const { return context != nullptr; }
    void makeCurrent();
    void swap();

    // A drawer of that kind for this context, not yet initialised; none when
    // the context lacks what the shader drawer needs.
    static std::unique_ptr<Drawer> makeDrawer(Kind kind);

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// One scene per drawer, made on first use (the shader drawer's first, as
// the benchmarks run it first); the one asked for has its context made
// current. A scene has a constructor taking the kind and a public member
// `window`.
template <typename Scene>
Scene& sceneFor(Kind kind) {
    static Scene shader(Kind::Shader);
    if (kind == Kind::Shader) {
        shader.window.makeCurrent();
        return shader;
    }
    static Scene immediate(Kind::Immediate);
    immediate.window.makeCurrent();
    return immediate;
}
