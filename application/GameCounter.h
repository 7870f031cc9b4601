#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// Integer counters by name; only active ones take part in the total.
class GameCounter {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onPeriodReached(const std::wstring& name, int count) = 0;
    };

    struct Counter {
        int count = 0;
        std::vector<int> periods;
        std::vector<Listener*> listeners;
        bool active = false;
    };

    void add(const std::wstring& name, int delta, bool activeIfNew);
    void createCounter(const std::wstring& name, bool active);
    int getTotal() const;

    // Notifies the listener whenever the counter's count is a multiple of
    // period; periods below 1 are ignored.
    void addListener(const std::wstring& name, int period, Listener* listener);

private:
    std::map<std::wstring, std::shared_ptr<Counter>> counters;
};
