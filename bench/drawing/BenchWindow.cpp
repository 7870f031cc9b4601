/*
 * Opens an SDL window with an OpenGL context for a benchmark and hands out drawers for it. A
 * failure leaves the window or context null, which open() reports. Callers make the context
 * current before drawing and swap after each frame.
 */
#include "bench/drawing/BenchWindow.h"

#include "drawing/GLESDrawer.h"
#include "drawing/GLImmediateDrawer.h"

#include <cstdlib>

BenchWindow::BenchWindow(const char* title, int width, int height, Uint32 extraFlags) {
    // SDL's attempt to reach a session bus only leaks under Xvfb.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // If video fails to start, window and context stay null, so open() is false and makeCurrent
    // does nothing.
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                              height, SDL_WINDOW_OPENGL | extraFlags);
    if (window == nullptr)
        return;
    context = SDL_GL_CreateContext(window);
    // Swap interval 0 turns off vsync, so frame times are not capped by the display rate.
    if (context != nullptr)
        SDL_GL_SetSwapInterval(0);
}

void BenchWindow::makeCurrent() {
    if (context != nullptr)
        SDL_GL_MakeCurrent(window, context);
}

void BenchWindow::swap() {
    SDL_GL_SwapWindow(window);
}

std::unique_ptr<Drawer> BenchWindow::makeDrawer(Kind kind) {
    if (kind == Kind::Immediate)
        return std::make_unique<GLImmediateDrawer>();
    // A null result tells the caller that the shader drawer cannot run in this context.
    if (!GLESDrawer::isSupported())
        return nullptr;
    return std::make_unique<GLESDrawer>();
}
