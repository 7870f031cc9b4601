/*
 * Picks the lock at construction: a back end from the registered creator, or the standard mutex
 * when none is made; lock and unlock forward to that choice, and ScopedLock pairs them.
 */
#include "helper/CriticalSection.h"

BackendCritSec::Creator* CriticalSection::creator = nullptr;

BackendCritSec::Creator::~Creator() = default;
BackendCritSec::~BackendCritSec() = default;

void CriticalSection::setCreator(BackendCritSec::Creator* newCreator) {
    creator = newCreator;
}

CriticalSection::CriticalSection() {
    // Registering a creator later leaves sections already made unchanged.
    if (creator != nullptr)
        backend = creator->create();
}

bool CriticalSection::lock() {
    if (backend)
        return backend->lock();
    fallback.lock();
    return true;
}

void CriticalSection::unlock() {
    if (backend)
        backend->unlock();
    else
        fallback.unlock();
}

ScopedLock::ScopedLock(CriticalSection& lockedSection)
    : section(&lockedSection), locked(lockedSection.lock()) {}

ScopedLock::~ScopedLock() {
    if (locked)
        section->unlock();
}
