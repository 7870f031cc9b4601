#pragma once

#include "sound/AudioDevice.h"
#include "sound/Sounder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

// Renders a pattern that tells every frame apart and records, without
// allocating or locking, what the device handed it.
class PatternSounder : public Sounder {
public:
    // Channel c of frame n: the value a checker recomputes.
    static float valueAt(std::int64_t frame, int channel) {
        float v = static_cast<float>((frame % 1000) + 1) / 2000.0f;
        return channel == 0 ? v : -v;
    }

    void process(const float* input, float* output, int frames) override {
        if (input == output)
            sameBuffer = true;
        if (std::this_thread::get_id() == mainThread)
            onMainThread = true;
        std::int64_t first = framesRendered.load();
        for (int i = 0; i < frames; ++i) {
            output[2 * i] = valueAt(first + i, 0);
            output[2 * i + 1] = valueAt(first + i, 1);
        }
        // Written, then read back through the input pointer: the same memory.
        if (frames > 0 && input[0] != valueAt(first, 0))
            inputDiffered = true;
        lastFrames = frames;
        framesRendered += frames;
        ++calls;
    }

    void addSoundFile(std::shared_ptr<SoundFileLoader> loader) override {
        // An unknown extension hands over an empty pointer.
        if (loader)
            ++soundFiles;
    }

    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> calls{0};
    std::atomic<int> lastFrames{0};
    std::atomic<std::int64_t> framesRendered{0};
    std::atomic<bool> sameBuffer{false};
    std::atomic<bool> inputDiffered{false};
    std::atomic<bool> onMainThread{false};
    int soundFiles = 0;
};

// What the application is to the device: the callback that hands every
// buffer on to the sounder unchanged.
class ForwardingCallback : public AudioDeviceCallback {
public:
    explicit ForwardingCallback(Sounder& target) : sounder(target) {}
    void process(const float* input, float* output, int frames) override {
        sounder.process(input, output, frames);
    }

private:
    Sounder& sounder;
};

// Polls until the condition holds; generous, as a loaded CI machine may be
// slow to run the audio thread.
inline bool waitFor(const std::function<bool()>& condition, double seconds = 60.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
