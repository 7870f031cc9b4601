/*
 * Keeps named integer counters, each created on first use by add or addListener, in a map of
 * shared Counter objects. add changes a count and then calls every listener whose period divides
 * the new count, while getTotal sums only the active counters. Periods and listeners sit in two
 * parallel vectors, so entry i of one belongs to entry i of the other.
 */
#include "application/GameCounter.h"

void GameCounter::createCounter(const std::wstring& name, bool active) {
    auto found = counters.find(name);
    if (found == counters.end())
        found = counters.emplace(name, std::make_shared<Counter>()).first;
    // For a name that exists already only the active flag changes; its count, periods and
    // listeners stay.
    found->second->active = active;
}

void GameCounter::add(const std::wstring& name, int delta, bool activeIfNew) {
    // activeIfNew has no effect on a counter that exists already.
    if (counters.find(name) == counters.end())
        createCounter(name, activeIfNew);
    Counter& counter = *counters[name];
    counter.count += delta;
    // Example: period 5, count 3, add(…, 7) gives 10, and the listener gets (name, 10).
    for (std::size_t i = 0; i < counter.periods.size(); ++i) {
        // Signed remainder: 0 and negative multiples count as reached.
        if (counter.periods[i] >= 1 && counter.count % counter.periods[i] == 0)
            counter.listeners[i]->onPeriodReached(name, counter.count);
    }
}

int GameCounter::getTotal() const {
    int total = 0;
    for (const auto& entry : counters) {
        if (entry.second->active)
            total += entry.second->count;
    }
    return total;
}

void GameCounter::addListener(const std::wstring& name, int period, Listener* listener) {
    // A period of 0 would divide by zero in every later add.
    if (period < 1 || listener == nullptr)
        return;
    // A counter first made here is active, so it counts in getTotal.
    if (counters.find(name) == counters.end())
        createCounter(name, true);
    Counter& counter = *counters[name];
    counter.periods.push_back(period);
    counter.listeners.push_back(listener);
}
