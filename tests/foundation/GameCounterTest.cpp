#include "application/GameCounter.h"

#include <gtest/gtest.h>

namespace {

struct Heard : GameCounter::Listener {
    std::vector<std::pair<std::wstring, int>> calls;
    void onPeriodReached(const std::wstring& name, int count) override {
        calls.emplace_back(name, count);
    }
};

} // namespace

TEST(GameCounter, TotalsTheActiveCounters) {
    GameCounter counters;
    EXPECT_EQ(counters.getTotal(), 0);
    for (int i = 0; i < 3; ++i)
        counters.add(L"score", 1, true);
    EXPECT_EQ(counters.getTotal(), 3);

    // Made inactive, a counter counts but stays out of the total; a later
    // add asking for an active new counter does not change that.
    counters.add(L"misses", 5, false);
    counters.add(L"misses", 2, true);
    EXPECT_EQ(counters.getTotal(), 3);
    counters.add(L"bonus", -10, true);
    EXPECT_EQ(counters.getTotal(), -7);

    // createCounter sets the flag of an existing counter.
    counters.createCounter(L"misses", true);
    EXPECT_EQ(counters.getTotal(), 0);
    counters.createCounter(L"score", false);
    EXPECT_EQ(counters.getTotal(), -3);
}

TEST(GameCounter, ListenersHearEveryMultipleOfTheirPeriod) {
    GameCounter counters;
    Heard five, two;
    counters.addListener(L"score", 5, &five);
    counters.addListener(L"score", 2, &two);
    for (int i = 0; i < 15; ++i)
        counters.add(L"score", 1, true);
    using Calls = std::vector<std::pair<std::wstring, int>>;
    EXPECT_EQ(five.calls, (Calls{{L"score", 5}, {L"score", 10}, {L"score", 15}}));
    EXPECT_EQ(two.calls.size(), 7u);
    // A delta of 0 tests again; 0 and negative multiples count as reached.
    counters.add(L"score", 0, true);
    counters.add(L"score", -15, true);
    counters.add(L"score", -5, true);
    EXPECT_EQ(five.calls, (Calls{{L"score", 5},
                                 {L"score", 10},
                                 {L"score", 15},
                                 {L"score", 15},
                                 {L"score", 0},
                                 {L"score", -5}}));
}

TEST(GameCounter, PeriodsBelowOneAreIgnored) {
    GameCounter counters;
    Heard heard;
    for (int period : {0, -3})
        counters.addListener(L"score", period, &heard);
    counters.addListener(L"score", 1, nullptr);
    for (int i = 0; i < 4; ++i)
        counters.add(L"score", 1, true);
    EXPECT_TRUE(heard.calls.empty());
    EXPECT_EQ(counters.getTotal(), 4);
}
