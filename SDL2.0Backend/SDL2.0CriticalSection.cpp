/*
 * Backs the shared lock type with an SDL semaphore of count 1: the static creator builds each
 * instance, lock waits on the semaphore and unlock posts it. Without a semaphore, lock reports
 * false and unlock does nothing.
 */
#include "SDL2.0Backend/SDL2.0CriticalSection.h"

#include "helper/DebugLog.h"

SDL2_0CriticalSection::SDL2_0Creator SDL2_0CriticalSection::creator;

std::shared_ptr<BackendCritSec> SDL2_0CriticalSection::SDL2_0Creator::create() {
    return std::make_shared<SDL2_0CriticalSection>();
}

SDL2_0CriticalSection::SDL2_0CriticalSection() : semaphore(SDL_CreateSemaphore(1)) {
    if (semaphore == nullptr)
        DEBUG_LOG(L"SDL1.2CriticalSection: Could not create semaphore!");
}

SDL2_0CriticalSection::~SDL2_0CriticalSection() {
    if (semaphore != nullptr)
        SDL_DestroySemaphore(semaphore);
}

// Not reentrant: a second lock before the matching unlock waits forever.
bool SDL2_0CriticalSection::lock() {
    if (semaphore == nullptr)
        return false;
    return SDL_SemWait(semaphore) == 0;
}

void SDL2_0CriticalSection::unlock() {
    if (semaphore != nullptr)
        SDL_SemPost(semaphore);
}
