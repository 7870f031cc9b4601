/*
 * Checks the one shared Random instance against a hash of its counter written out here. Each
 * getFloat or getInt draw hashes the counter plus one, moves the counter on by one and scales a
 * value in [0, 1]. Every test calls setCounter first, so its draws repeat whatever ran before it.
 */
#include "helper/Random.h"

#include <gtest/gtest.h>

namespace {

// The hash of one draw, written out independently of Random.
double unitFor(std::uint32_t counterBefore) {
    std::uint32_t x = counterBefore + 1u;
    x ^= x << 13;
    std::uint32_t h = (x * (x * x * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    // 1073741824 is 2^30 and h is at most 2^31 - 1, so r spans -1 to 1 and the value returned
    // spans 0 to 1.
    float r = static_cast<float>(1.0 - h / 1073741824.0);
    return (1.0 + r) * 0.5;
}

// Counter values whose next draw lands on the ends of the range: h = 1
// gives q = 1 once stored as a float, h = 2147483647 gives q = 0.
const std::int32_t counterForTop = 267750435;
const std::int32_t counterForBottom = 230204177;

} // namespace

TEST(Random, TheFirstDrawFromCounterZeroMatchesTheHash) {
    Random* random = Random::getInstance();
    random->setCounter(0);
    EXPECT_EQ(random->getFloat(1.0f), 0.38681346f);
    EXPECT_EQ(random->getCounter(), 1);
    random->setCounter(0);
    // This replays the same draw: 0.38681346 scaled by 10 is 3.87, which getInt truncates to 3.
    EXPECT_EQ(random->getInt(10), 3);
    // h = 758455919 on the next draw.
    float next = static_cast<float>(1.0 - 758455919.0 / 1073741824.0);
    // With h = 758455919, r is about 0.2936 and the float is about 0.6468.
    EXPECT_EQ(random->getFloat(1.0f), static_cast<float>((1.0 + next) * 0.5));
}

TEST(Random, DrawsFollowTheCounterWhicheverOperationTakesThem) {
    Random* random = Random::getInstance();
    // Starting at -1, INT_MAX or INT_MIN crosses the signed and unsigned boundary, so the expected
    // value is worked out in uint32. From -1, the first x is 0.
    const std::int32_t starts[] = {0, 12345, -1, 2147483647, -2147483647 - 1};
    for (std::int32_t start : starts) {
        random->setCounter(start);
        for (int i = 0; i < 50; ++i) {
            std::uint32_t before =
                static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(i);
            double q = unitFor(before);
            // Draws alternate between the two operations to show that each takes exactly one
            // counter value.
            if (i % 2 == 0) {
                EXPECT_EQ(random->getFloat(7.5f), static_cast<float>(q * 7.5)) << start << " " << i;
            } else {
                EXPECT_EQ(random->getInt(100),
                          static_cast<int>(static_cast<float>(q) * (100.0f - 0.0001f)))
                    << start << " " << i;
            }
        }
        // The counter wraps around in 32 bits.
        EXPECT_EQ(random->getCounter(),
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + 50u));
    }
}

TEST(Random, TheEndsOfTheRange) {
    Random* random = Random::getInstance();
    random->setCounter(counterForTop);
    EXPECT_EQ(random->getFloat(3.0f), 3.0f) << "the top is reachable";
    random->setCounter(counterForBottom);
    EXPECT_EQ(random->getFloat(3.0f), 0.0f) << "so is the bottom";

    struct Case {
        int n;
        int top;
    };
    // The top draw yields n - 1, never n, however large n is.
    const Case cases[] = {{1, 0},
                          {2, 1},
                          {12, 11},
                          {4095, 4094},
                          {4096, 4095},
                          {5000, 4999},
                          {1 << 24, (1 << 24) - 1}};
    for (const Case& c : cases) {
        random->setCounter(counterForTop);
        EXPECT_EQ(random->getInt(c.n), c.top) << c.n;
        random->setCounter(counterForBottom);
        EXPECT_EQ(random->getInt(c.n), 0) << c.n;
    }
}

TEST(Random, SmallRangesStayInside) {
    Random* random = Random::getInstance();
    random->setCounter(-5000);
    int seen[12] = {};
    for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(random->getInt(1), 0);
        EXPECT_EQ(random->getInt(0), 0);
        EXPECT_EQ(random->getFloat(0.0f), 0.0f);
        int v = random->getInt(12);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 12);
        ++seen[v];
        float f = random->getFloat(2.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 2.0f);
    }
    // Across 10000 draws, each of the 12 values should turn up about 833 times, and 500 is a loose
    // floor.
    for (int count : seen)
        EXPECT_GT(count, 500) << "roughly even";
}
