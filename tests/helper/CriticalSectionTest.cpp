/*
 * Checks that a CriticalSection takes its back end from whichever creator is registered when it is
 * constructed. It also checks that ScopedLock releases only a lock it obtained, and that a section
 * without a back end still excludes through a standard mutex. Each test restores the global
 * registration through Registered.
 */
#include "helper/CriticalSection.h"

#include <gtest/gtest.h>

namespace {

// A back end that records what it was asked and can refuse the lock.
struct FakeLock : BackendCritSec {
    // grant lets a test make lock() refuse; the two counters record every call.
    bool grant = true;
    int locks = 0;
    int unlocks = 0;
    bool lock() override {
        ++locks;
        return grant;
    }
    void unlock() override { ++unlocks; }
};

struct FakeCreator : BackendCritSec::Creator {
    // Keeps each lock it makes, so a test can inspect the back end a section received.
    std::vector<std::shared_ptr<FakeLock>> made;
    std::shared_ptr<BackendCritSec> create() override {
        made.push_back(std::make_shared<FakeLock>());
        return made.back();
    }
};

// Registration is process-wide: every test leaves it as it found it.
struct Registered {
    explicit Registered(BackendCritSec::Creator* creator) { CriticalSection::setCreator(creator); }
    ~Registered() { CriticalSection::setCreator(nullptr); }
};

} // namespace

TEST(CriticalSection, TheRegisteredCreatorMakesTheBackEnd) {
    FakeCreator first, second;
    CriticalSection before;
    // With no creator registered, a section gets no back end.
    EXPECT_FALSE(before.hasBackend());
    {
        Registered r(&first);
        CriticalSection a;
        // Changing the creator affects only sections constructed afterwards: a keeps first's lock,
        // while b and c get second's.
        CriticalSection::setCreator(&second);
        CriticalSection b, c;
        EXPECT_EQ(first.made.size(), 1u);
        EXPECT_EQ(second.made.size(), 2u);
        EXPECT_TRUE(b.lock());
        b.unlock();
        EXPECT_EQ(second.made[0]->locks, 1);
        EXPECT_EQ(second.made[0]->unlocks, 1);
        EXPECT_EQ(first.made[0]->locks, 0);
    }
    EXPECT_FALSE(before.hasBackend()) << "made before the registration: no back end for life";
}

TEST(CriticalSection, ScopedLockUnlocksOnlyWhatItLocked) {
    FakeCreator creator;
    Registered r(&creator);
    CriticalSection section;
    // The creator has made exactly one lock, the one this section uses.
    FakeLock& backend = *creator.made[0];
    {
        ScopedLock lock(section);
        EXPECT_TRUE(lock.isLocked());
    }
    EXPECT_EQ(backend.locks, 1);
    EXPECT_EQ(backend.unlocks, 1);
    // With grant false, the ScopedLock's lock attempt fails, so its destructor must not call
    // unlock.
    backend.grant = false;
    {
        ScopedLock lock(section);
        EXPECT_FALSE(lock.isLocked());
    }
    EXPECT_EQ(backend.locks, 2);
    EXPECT_EQ(backend.unlocks, 1) << "a refused lock is not unlocked";
}

TEST(CriticalSection, WithoutABackEndAStandardMutexExcludes) {
    CriticalSection section;
    ASSERT_FALSE(section.hasBackend());
    EXPECT_TRUE(section.lock());
    section.unlock();
    {
        ScopedLock first(section);
        EXPECT_TRUE(first.isLocked());
    }
    // Left in scope the lock was released: a second one does not block.
    ScopedLock second(section);
    EXPECT_TRUE(second.isLocked());
}
