/*
 * Declares the SDL thread back end and the creator that main registers; destroying an instance
 * joins any thread still held, blocking until its function returns.
 */
#pragma once

#include "helper/Thread.h"

#include <SDL.h>

// The SDL thread back end.
class SDL2_0Thread : public BackendThread {
public:
    class SDL2_0Creator : public BackendThread::Creator {
    public:
        std::shared_ptr<BackendThread> create() override;
        void sleep(int milliseconds) override;
    };
    static SDL2_0Creator creator;

    SDL2_0Thread() = default;
    ~SDL2_0Thread() override;

    bool start(ThreadFunction function, const std::string& name, void* data) override;
    void waitToFinish() override;

private:
    // Null before start, after a failed start and after waitToFinish.
    SDL_Thread* thread = nullptr;
};
