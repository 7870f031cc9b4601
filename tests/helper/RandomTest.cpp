#include "helper/Random.h"

#include <gtest/gtest.h>

TEST(Random, FirstDrawsFromCounterZeroMatchTheHash) {
    Random* random = Random::getInstance();
    random->setCounter(0);
    EXPECT_FLOAT_EQ(random->getFloat(1.0f), 0.38681346f);
    random->setCounter(0);
    EXPECT_EQ(random->getInt(10), 3);
    // The next draw has h = 758455919.
    float expected = static_cast<float>(
        (1.0 + static_cast<double>(static_cast<float>(1.0 - 758455919.0 / 1073741824.0))) * 0.5);
    EXPECT_FLOAT_EQ(random->getFloat(1.0f), expected);
}
