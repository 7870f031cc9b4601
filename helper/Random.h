#pragma once

#include <atomic>
#include <cstdint>

// The one source of pseudo-random numbers: integer-hash noise over a
// counter seeded from the clock. Draws come from the main thread and the
// audio thread; each draw takes its counter value with one atomic
// increment, so the two never race and the sequence of counter values is
// kept.
class Random {
public:
    static Random* getInstance();

    // A value in 0..max, both ends reachable.
    float getFloat(float max);
    // A value in 0..n-1 for n of 1 or more; 0 for n = 0.
    int getInt(int n);

    // For tests: the counter value before the next draw.
    void setCounter(std::int32_t value);
    std::int32_t getCounter() const;

    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

private:
    Random();
    // The hash of the next counter value, mapped to 0..1.
    double nextUnit();

    std::atomic<std::uint32_t> counter;
};
