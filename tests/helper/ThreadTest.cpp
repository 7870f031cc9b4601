/*
 * Checks Thread's process-wide creator registry with a fake creator that counts threads made and
 * milliseconds slept. Without a creator, create gives null. The first addCreator wins, and a later
 * one is logged once and ignored.
 */
#include "helper/Thread.h"
#include "tests/common/TestLog.h"

#include <gtest/gtest.h>

namespace {

struct FakeThread : BackendThread {
    bool start(ThreadFunction, const std::string&, void*) override { return true; }
    void waitToFinish() override {}
};

struct FakeCreator : BackendThread::Creator {
    int made = 0;
    int slept = 0;
    std::shared_ptr<BackendThread> create() override {
        ++made;
        return std::make_shared<FakeThread>();
    }
    void sleep(int milliseconds) override { slept += milliseconds; }
};

} // namespace

// Registration happens once per process, so this is one test.
TEST(Thread, TheFirstCreatorStaysAndLaterOnesAreReported) {
    EXPECT_EQ(Thread::getCreator(), nullptr);
    EXPECT_EQ(Thread::create(), nullptr);
    // With no creator this sleep reaches no one: first.slept below ends at 3, not 8.
    Thread::sleep(5);

    FakeCreator first, second;
    LogWatch log;
    Thread::addCreator(&first);
    EXPECT_FALSE(log.contains("Thread:"));
    Thread::addCreator(&second);
    EXPECT_EQ(log.count("Thread: Trying to add multiple BackendThread::Creators!\r\n"), 1);
    EXPECT_EQ(Thread::getCreator(), &first);

    EXPECT_NE(Thread::create(), nullptr);
    Thread::sleep(3);
    EXPECT_EQ(first.made, 1);
    EXPECT_EQ(first.slept, 3);
    EXPECT_EQ(second.made, 0);
}
