/*
 * Stress-tests a SelvarSounder by firing notes, drone voice allocation, shape, level and pan
 * changes, queries and random draws from the main thread while a second thread keeps rendering
 * 1024-frame stereo blocks. The two threads share only the sounder and three atomics: a stop flag,
 * a block counter and a flag that the audio thread clears on any non-finite sample or one above
 * 0.99 in magnitude. The shutdown order matters: fadeOut, then wait for enough blocks, then set
 * the stop flag and join before the checks.
 */
#include "helper/Random.h"
#include "src/SelvarSounder.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

// The main thread fires every kind of event while an audio thread renders;
// under ThreadSanitizer this shows that the lock covers all they share
// (and that the random source is safe on both).
TEST(SelvarSounderThreads, EventsWhileRendering) {
    Random::getInstance()->setCounter(123);
    auto sounder = std::make_unique<SelvarSounder>();
    std::atomic<bool> done{false};
    std::atomic<int> buffers{0};
    std::atomic<bool> finite{true};

    std::thread audio([&] {
        // Sized 2 * 1024 because each of the 1024 frames holds a left and a right sample.
        std::vector<float> buffer(2 * 1024);
        while (!done.load()) {
            sounder->process(nullptr, buffer.data(), 1024);
            for (float v : buffer)
                if (!std::isfinite(v) || std::fabs(v) > 0.99f)
                    finite = false;
            ++buffers;
        }
    });

    std::vector<int> voices;
    for (int round = 0; round < 300; ++round) {
        switch (round % 6) {
        case 0:
            sounder->playBlueNote();
            break;
        case 1:
            sounder->playGreenNote();
            break;
        case 2:
            sounder->playRedNote();
            break;
        case 3:
            sounder->playMergeNote(round / 300.0f);
            break;
        case 4:
            sounder->playCompletionNote(round / 300.0f);
            break;
        default:
            break;
        }
        // A negative result means no voice was given out, so only non-negative indices are kept
        // and shaped.
        const int v = sounder->allocateDroneVoice(round / 300.0f, 0.5f);
        if (v >= 0) {
            voices.push_back(v);
            sounder->setDroneShape(v, (round % 4) / 3.0f);
        }
        for (int w : voices) {
            sounder->setDroneLevel(w, 0.05f + 0.001f * (round % 10));
            sounder->setDronePan(w, (round % 3) * 0.5f);
        }
        // Keeps at most 20 live drone voices by releasing the oldest one after each new
        // allocation.
        if (voices.size() > 20) {
            sounder->releaseDroneVoice(voices.front());
            voices.erase(voices.begin());
        }
        sounder->getSoundingVoices(SelvarSounder::Bank::Blue);
        sounder->getDroneLevel(round % 128);
        Random::getInstance()->getFloat(1.0f);
        std::this_thread::yield();
    }
    sounder->fadeOut();
    // The counter is a running total, so this only ensures at least 20 blocks were rendered before
    // stopping, even if the event loop finished very quickly.
    while (buffers.load() < 20)
        std::this_thread::yield();
    done = true;
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_LT(sounder->getMasterLevel(), 1.0f);
}
