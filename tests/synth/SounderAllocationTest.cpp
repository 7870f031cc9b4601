/*
 * Replaces the global operator new and delete so that heap allocations can be counted, then checks
 * that SelvarSounder's process call allocates nothing. A CountScope turns counting on only for the
 * thread that opens it. The test sets up drones and note events outside any scope and opens a
 * scope around each render alone. It sums the counts over 30 renders of varying length, one of
 * them very long and some after a fade has begun.
 */
#include "helper/Random.h"
#include "src/SelvarSounder.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <vector>

// Every allocation of this program passes through here; while counting is
// on, the ones made on the counting thread are counted.
namespace {
std::atomic<bool> counting{false};
// Only the thread that opened a scope counts, so allocations made meanwhile by other threads do
// not show up.
thread_local bool countThisThread = false;
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed) && countThisThread)
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, so zero-size requests ask for one byte. Failure aborts because
    // the throwing forms of new must not return null.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        std::abort();
    return p;
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct CountScope {
    CountScope() {
        // The count is reset before counting starts, so each scope sees only its own allocations.
        allocations = 0;
        countThisThread = true;
        counting = true;
    }
    ~CountScope() {
        counting = false;
        countThisThread = false;
    }
};

} // namespace

TEST(SelvarSounderAllocation, RenderingAllocatesNothing) {
    Random::getInstance()->setCounter(8);
    auto sounder = std::make_unique<SelvarSounder>();
    std::vector<float> buffer(2 * 200000);
    // The counter sees this allocation, so it works.
    {
        CountScope scope;
        // This proves the replaced operator new is in use; without it, a zero count below would
        // prove nothing.
        auto probe = std::make_unique<int>(1);
        EXPECT_EQ(allocations.load(), 1);
    }

    for (int i = 0; i < 60; ++i) {
        const int v = sounder->allocateDroneVoice(i / 60.0f, 0.5f);
        sounder->setDroneShape(v, (i % 4) / 3.0f);
    }
    long during = 0;
    for (int call = 0; call < 30; ++call) {
        sounder->playBlueNote();
        sounder->playGreenNote();
        sounder->playRedNote();
        sounder->playMergeNote(call / 30.0f);
        sounder->playCompletionNote(1.0f - call / 30.0f);
        sounder->setDroneLevel(call, 0.2f);
        sounder->setDronePan(call, 0.9f);
        sounder->releaseDroneVoice(call + 30);
        if (call == 25)
            sounder->fadeOut();
        // Block lengths range from 512 to 4352 frames, and call 10 asks for 200000 frames in one
        // request.
        const int frames = call == 10 ? 200000 : 512 + 256 * (call % 16);
        // The scope opens after the events, so only process itself is counted.
        CountScope scope;
        sounder->process(nullptr, buffer.data(), frames);
        during += allocations.load();
    }
    EXPECT_EQ(during, 0);
}
