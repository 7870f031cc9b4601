#include "helper/Random.h"

#include "helper/Platform.h"

Random* Random::getInstance() {
    static Random instance;
    return &instance;
}

Random::Random() : counter(static_cast<std::uint32_t>(Platform::secondsSinceEpoch())) {}

void Random::setCounter(std::int32_t value) {
    counter.store(static_cast<std::uint32_t>(value), std::memory_order_relaxed);
}

std::int32_t Random::getCounter() const {
    return static_cast<std::int32_t>(counter.load(std::memory_order_relaxed));
}

double Random::nextUnit() {
    // All arithmetic wraps in 32 bits; unsigned types make that defined.
    std::uint32_t x = counter.fetch_add(1, std::memory_order_relaxed) + 1u;
    x = x ^ (x << 13);
    std::uint32_t h = (x * (x * x * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    float r = static_cast<float>(1.0 - static_cast<double>(h) / 1073741824.0);
    return (1.0 + static_cast<double>(r)) * 0.5;
}

float Random::getFloat(float max) {
    double q = nextUnit();
    return static_cast<float>(q * static_cast<double>(max));
}

int Random::getInt(int n) {
    float q = static_cast<float>(nextUnit());
    // The 0.0001 keeps q = 1 from yielding n while n is small; from n = 4096
    // on it vanishes in the float's rounding, so the top value is capped.
    int value = static_cast<int>(q * (static_cast<float>(n) - 0.0001f));
    return n > 0 && value >= n ? n - 1 : value;
}
