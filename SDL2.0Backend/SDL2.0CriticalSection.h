#pragma once

#include "helper/CriticalSection.h"

#include <SDL.h>

// The SDL lock back end: a semaphore of count 1. Needs no initialised SDL.
class SDL2_0CriticalSection : public BackendCritSec {
public:
    class SDL2_0Creator : public BackendCritSec::Creator {
    public:
        std::shared_ptr<BackendCritSec> create() override;
    };
    static SDL2_0Creator creator;

    SDL2_0CriticalSection();
    ~SDL2_0CriticalSection() override;

    bool lock() override;
    void unlock() override;

private:
    SDL_sem* semaphore;
};
