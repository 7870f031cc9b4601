/*
 * Runs functions on SDL threads: the static creator makes instances and sleeps, start launches a
 * thread once, and waitToFinish joins it and clears the handle so the object can start again.
 */
#include "SDL2.0Backend/SDL2.0Thread.h"

#include "helper/DebugLog.h"

SDL2_0Thread::SDL2_0Creator SDL2_0Thread::creator;

std::shared_ptr<BackendThread> SDL2_0Thread::SDL2_0Creator::create() {
    return std::make_shared<SDL2_0Thread>();
}

void SDL2_0Thread::SDL2_0Creator::sleep(int milliseconds) {
    // SDL_Delay takes an unsigned count, so a negative wait such as -5 becomes 0 instead of a huge
    // delay.
    SDL_Delay(milliseconds < 0 ? 0u : static_cast<Uint32>(milliseconds));
}

SDL2_0Thread::~SDL2_0Thread() {
    if (thread != nullptr)
        waitToFinish();
}

bool SDL2_0Thread::start(ThreadFunction function, const std::string& name, void* data) {
    // A second start while a thread exists launches nothing and reports success.
    if (thread != nullptr)
        return true;
    thread = SDL_CreateThread(function, name.c_str(), data);
    if (thread == nullptr)
        DEBUG_LOG(L"SDL1.2Thread: Could not create thread.");
    return thread != nullptr;
}

void SDL2_0Thread::waitToFinish() {
    if (thread == nullptr) {
        DEBUG_LOG(L"SDL1.2Thread: Calling waitToFinish() on a non-existent thread.");
        return;
    }
    SDL_WaitThread(thread, nullptr);
    thread = nullptr;
}
