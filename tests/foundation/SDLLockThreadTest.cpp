/*
 * Tests the SDL back ends for critical sections and threads. The suite first registers the SDL
 * creators, so a default CriticalSection and Thread::create() below get SDL back ends. Thread
 * functions get a Shared block through a void pointer: they take the section it points at, and
 * they report through the started and done flags. The tests cover lock and unlock, a counter
 * raised from two threads, a thread blocked by a held lock, a thread's start and wait rules, and a
 * creator registry that keeps the first creator it gets.
 */
#include "SDL2.0Backend/SDL2.0CriticalSection.h"
#include "SDL2.0Backend/SDL2.0Thread.h"
#include "tests/common/TestLog.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// counter is guarded only by section, while started and done are atomic so the main thread can
// poll them without taking the lock.
struct Shared {
    CriticalSection* section = nullptr;
    long counter = 0;
    int rounds = 0;
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
};

// Takes the lock once per round, so two threads running this loop end at exactly twice rounds only
// if the lock excludes them; the return value 7 is not checked here.
int incrementUnderLock(void* data) {
    Shared& shared = *static_cast<Shared*>(data);
    shared.started = true;
    for (int i = 0; i < shared.rounds; ++i) {
        ScopedLock lock(*shared.section);
        ++shared.counter;
    }
    shared.done = true;
    return 7;
}

// Sets started at once and then blocks, so done turns true only after the lock is acquired.
int waitForTheLock(void* data) {
    Shared& shared = *static_cast<Shared*>(data);
    shared.started = true;
    ScopedLock lock(*shared.section);
    shared.done = true;
    return 0;
}

// main registers the SDL back ends before anything else; so do these tests.
struct SDLBackEnds : ::testing::Test {
    // Runs once for the suite, before any of its tests.
    static void SetUpTestSuite() {
        Thread::addCreator(&SDL2_0Thread::creator);
        CriticalSection::setCreator(&SDL2_0CriticalSection::creator);
    }
};

} // namespace

TEST_F(SDLBackEnds, TheSemaphoreLockIsTakenAndGivenBack) {
    SDL2_0CriticalSection semaphore;
    EXPECT_TRUE(semaphore.lock());
    semaphore.unlock();
    EXPECT_TRUE(semaphore.lock());
    semaphore.unlock();

    CriticalSection section;
    EXPECT_TRUE(section.hasBackend());
    {
        ScopedLock first(section);
        EXPECT_TRUE(first.isLocked());
    }
    // Taken only after the first ScopedLock's scope has ended, so it checks that the destructor
    // gave the lock back.
    ScopedLock second(section);
    EXPECT_TRUE(second.isLocked()) << "the first scope gave the lock back";
}

TEST_F(SDLBackEnds, ASecondSDLThreadContendsForTheLock) {
    CriticalSection section;
    ASSERT_TRUE(section.hasBackend());
    Shared shared;
    shared.section = &section;
    // Each thread adds 100000, so the counter must reach 200000; any increment lost to an
    // unguarded race shows as a smaller count.
    shared.rounds = 100000;
    std::shared_ptr<BackendThread> thread = Thread::create();
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->start(incrementUnderLock, "contender", &shared));
    for (int i = 0; i < shared.rounds; ++i) {
        ScopedLock lock(section);
        ++shared.counter;
    }
    // Joins the contender, so done and counter read afterwards are final.
    thread->waitToFinish();
    EXPECT_TRUE(shared.done);
    EXPECT_EQ(shared.counter, 2L * shared.rounds);
}

TEST_F(SDLBackEnds, AHeldLockKeepsTheOtherThreadOut) {
    CriticalSection section;
    Shared shared;
    shared.section = &section;
    // Taken before the thread starts, so the waiter must block on it.
    section.lock();
    SDL2_0Thread thread;
    ASSERT_TRUE(thread.start(waitForTheLock, "waiter", &shared));
    while (!shared.started)
        SDL2_0Thread::creator.sleep(1);
    // After started is seen, 50 ms more gives the waiter time to reach its ScopedLock, so done
    // still being false shows it is blocked.
    SDL2_0Thread::creator.sleep(50);
    EXPECT_FALSE(shared.done) << "however long it had, it could not get in";
    section.unlock();
    thread.waitToFinish();
    EXPECT_TRUE(shared.done);
}

TEST_F(SDLBackEnds, ThreadsStartOnceAndAreWaitedFor) {
    LogWatch log;
    Shared shared;
    CriticalSection section;
    shared.section = &section;
    shared.rounds = 10;
    {
        SDL2_0Thread thread;
        // Waiting on a thread that was never started logs exactly one line and returns.
        thread.waitToFinish();
        EXPECT_EQ(log.count("SDL1.2Thread: Calling waitToFinish() on a non-existent thread.\r\n"),
                  1);
        // Hold the lock so the thread is still running at the second start.
        section.lock();
        ASSERT_TRUE(thread.start(incrementUnderLock, "worker", &shared));
        // The worker is blocked on the held lock, and this second start still returns true but
        // launches no second worker: the counter ends at 10, not 20.
        EXPECT_TRUE(thread.start(incrementUnderLock, "worker", &shared)) << "already running";
        section.unlock();
        thread.waitToFinish();
        EXPECT_EQ(shared.counter, 10) << "one thread ran";
        thread.waitToFinish();
        // The count matches by prefix: the second wait on a finished thread adds one line, for two
        // in all.
        EXPECT_EQ(log.count("SDL1.2Thread: Calling waitToFinish()"), 2);

        // A finished thread can be started again; destruction waits for it.
        shared.done = false;
        // Leaving the block destroys the thread, which must wait for it: done is true and counter
        // is 20 afterwards, with no new log line.
        ASSERT_TRUE(thread.start(incrementUnderLock, "again", &shared));
    }
    EXPECT_TRUE(shared.done);
    EXPECT_EQ(shared.counter, 20);
    EXPECT_EQ(log.count("SDL1.2Thread: Calling waitToFinish()"), 2);
}

TEST_F(SDLBackEnds, RegistrationKeepsTheFirstThreadCreator) {
    LogWatch log;
    SDL2_0Thread::SDL2_0Creator another;
    Thread::addCreator(&another);
    // The second registration is refused with one log line, and create() still makes an
    // SDL2_0Thread.
    EXPECT_EQ(Thread::getCreator(), &SDL2_0Thread::creator);
    EXPECT_EQ(log.count("Thread: Trying to add multiple BackendThread::Creators!"), 1);
    EXPECT_NE(dynamic_cast<SDL2_0Thread*>(Thread::create().get()), nullptr);
}
