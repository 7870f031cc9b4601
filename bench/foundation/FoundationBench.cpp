// Costs of the shared facilities that run per sample or per buffer on the
// audio thread: random draws, tweener steps and the sounder's lock.

#include "SDL2.0Backend/SDL2.0CriticalSection.h"
#include "application/Tweener.h"
#include "helper/Random.h"
#include "helper/TwoFloats.h"

#include <benchmark/benchmark.h>

static void RandomGetFloat(benchmark::State& state) {
    Random* random = Random::getInstance();
    for (auto _ : state)
        benchmark::DoNotOptimize(random->getFloat(1.0f));
}
BENCHMARK(RandomGetFloat);

static void RandomGetInt(benchmark::State& state) {
    Random* random = Random::getInstance();
    for (auto _ : state)
        benchmark::DoNotOptimize(random->getInt(12));
}
BENCHMARK(RandomGetInt);

// One step per sample, as the synthesiser's voices do; restarted when done
// so every step runs the curve.
template <typename TweenerType>
static void TweenerStep(benchmark::State& state) {
    float value = 0.0f;
    TweenerType tween(&value, 0.00001f);
    tween.start(1.0f);
    for (auto _ : state) {
        tween.update(1.0f);
        if (tween.progress >= 1.0f)
            tween.start(value > 0.5f ? 0.0f : 1.0f);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK_TEMPLATE(TweenerStep, Tweener<float>);
BENCHMARK_TEMPLATE(TweenerStep, SmoothstepTweener<float>);
BENCHMARK_TEMPLATE(TweenerStep, LogTweener<float>);

static void TweenerStepTwoFloats(benchmark::State& state) {
    TwoFloats value(0.0f, 0.0f);
    SmoothstepTweener<TwoFloats> tween(&value, 0.01f);
    tween.start(TwoFloats(1.0f, 2.0f));
    for (auto _ : state) {
        tween.update(1.0f);
        if (tween.progress >= 1.0f)
            tween.start(TwoFloats(value.y, value.x));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(TweenerStepTwoFloats);

// An uncontended lock and unlock: what the sounder pays per event and per
// rendered buffer.
static void ScopedLockSemaphore(benchmark::State& state) {
    CriticalSection::setCreator(&SDL2_0CriticalSection::creator);
    CriticalSection section;
    CriticalSection::setCreator(nullptr);
    for (auto _ : state) {
        ScopedLock lock(section);
        benchmark::DoNotOptimize(lock.isLocked());
    }
}
BENCHMARK(ScopedLockSemaphore);

static void ScopedLockFallbackMutex(benchmark::State& state) {
    CriticalSection section;
    for (auto _ : state) {
        ScopedLock lock(section);
        benchmark::DoNotOptimize(lock.isLocked());
    }
}
BENCHMARK(ScopedLockFallbackMutex);
