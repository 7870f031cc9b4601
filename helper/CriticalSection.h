#pragma once

#include <memory>
#include <mutex>

// The platform's lock, made by the registered back-end creator.
class BackendCritSec {
public:
    class Creator {
    public:
        virtual ~Creator();
        virtual std::shared_ptr<BackendCritSec> create() = 0;
    };

    virtual ~BackendCritSec();
    // True when the lock is now held.
    virtual bool lock() = 0;
    virtual void unlock() = 0;
};

// A non-re-entrant lock over the registered back end. A CriticalSection
// made while no back end is registered uses a standard mutex instead, so
// it still excludes.
class CriticalSection {
public:
    static void setCreator(BackendCritSec::Creator* creator);

    CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    bool lock();
    void unlock();

    bool hasBackend() const { return backend != nullptr; }

private:
    static BackendCritSec::Creator* creator;

    std::shared_ptr<BackendCritSec> backend;
    std::mutex fallback;
};

// Holds a CriticalSection for its scope; unlocks only what it locked.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    bool isLocked() const { return locked; }

private:
    CriticalSection* section;
    bool locked;
};
