#include "helper/Random.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// The main thread and the audio thread draw at the same time: every counter
// value is taken exactly once, so the two together draw exactly the values
// one thread would have drawn alone.
TEST(RandomThreads, ConcurrentDrawsTakeEveryCounterValueOnce) {
    const int perThread = 20000;
    Random* random = Random::getInstance();
    random->setCounter(1000);
    std::vector<float> alone;
    for (int i = 0; i < 2 * perThread; ++i)
        alone.push_back(random->getFloat(1.0f));

    random->setCounter(1000);
    std::vector<float> a, b;
    std::thread other([&] {
        for (int i = 0; i < perThread; ++i)
            b.push_back(random->getFloat(1.0f));
    });
    for (int i = 0; i < perThread; ++i)
        a.push_back(random->getFloat(1.0f));
    other.join();
    EXPECT_EQ(random->getCounter(), 1000 + 2 * perThread);

    std::vector<float> together(a);
    together.insert(together.end(), b.begin(), b.end());
    std::sort(together.begin(), together.end());
    std::sort(alone.begin(), alone.end());
    EXPECT_EQ(together, alone);
}
