#include "helper/CriticalSection.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// With no back end registered, a CriticalSection still excludes: two
// threads incrementing one plain counter under it lose no increment, and
// (under ThreadSanitizer) show no race.
TEST(LockThreads, TheFallbackMutexExcludesASecondThread) {
    CriticalSection section;
    ASSERT_FALSE(section.hasBackend());
    long counter = 0;
    const int rounds = 100000;
    auto work = [&] {
        for (int i = 0; i < rounds; ++i) {
            ScopedLock lock(section);
            ++counter;
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(counter, 2L * rounds);
}

TEST(LockThreads, ASecondThreadWaitsWhileTheLockIsHeld) {
    CriticalSection section;
    std::atomic<bool> entered{false};
    section.lock();
    std::thread other([&] {
        ScopedLock lock(section);
        entered = true;
    });
    // However long the other thread has, it cannot get in while we hold it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    section.unlock();
    other.join();
    EXPECT_TRUE(entered);
}
