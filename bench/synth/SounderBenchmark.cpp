#include "helper/Random.h"
#include "src/SelvarSounder.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// SelvarSounder::process at 4096 frames per call, the SDL device's buffer.
// The counter realtime_factor is seconds of audio rendered per second of
// CPU time.
namespace {

constexpr int framesPerCall = 4096;

using Bank = SelvarSounder::Bank;

struct Load {
    // Voices to keep sounding per bank (blue, green, red, merge, completion).
    int voices[5];
    int drones;
    // Set every drone's level and pan before each call, as creatures do every
    // update, so the drones' glides never come to rest.
    bool moving;
};

// Notes end by themselves; before each call the banks are topped up to the
// wanted number of sounding voices.
void topUp(SelvarSounder& sounder, const Load& load, int call) {
    const Bank banks[] = {Bank::Blue, Bank::Green, Bank::Red, Bank::Merge, Bank::Completion};
    for (int b = 0; b < 5; ++b) {
        int missing = load.voices[b] - sounder.getSoundingVoices(banks[b]);
        for (int n = 0; n < missing; ++n) {
            const float position = static_cast<float>((call + n) % 15) / 14.0f;
            switch (b) {
            case 0:
                sounder.playBlueNote();
                break;
            case 1:
                sounder.playGreenNote();
                break;
            case 2:
                sounder.playRedNote();
                break;
            case 3:
                sounder.playMergeNote(position);
                break;
            default:
                sounder.playCompletionNote(position);
                break;
            }
        }
    }
}

void renderLoad(benchmark::State& state, const Load& load) {
    Random::getInstance()->setCounter(20240);
    auto sounder = std::make_unique<SelvarSounder>();
    std::vector<float> buffer(2 * framesPerCall);
    std::vector<int> drones;
    for (int i = 0; i < load.drones; ++i) {
        const int v = sounder->allocateDroneVoice(static_cast<float>(i) / load.drones,
                                                  static_cast<float>(i % 7) / 6.0f);
        // The creatures' four shapes, in turn.
        sounder->setDroneShape(v, static_cast<float>(i % 4) / 3.0f);
        drones.push_back(v);
    }
    // Three seconds in: the drones have risen, the grain pools are full.
    int call = 0;
    for (; call < 33; ++call) {
        topUp(*sounder, load, call);
        sounder->process(nullptr, buffer.data(), framesPerCall);
    }

    for (auto _ : state) {
        state.PauseTiming();
        topUp(*sounder, load, call);
        if (load.moving) {
            for (int v : drones) {
                sounder->setDroneLevel(v, 0.1f);
                sounder->setDronePan(v, static_cast<float>((v + call) % 7) / 6.0f);
            }
        }
        ++call;
        state.ResumeTiming();
        sounder->process(nullptr, buffer.data(), framesPerCall);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * framesPerCall / 44100.0,
                           benchmark::Counter::kIsRate);
}

// All 80 bank voices sounding and 128 drones at level 0.1.
void FullLoad(benchmark::State& state) {
    renderLoad(state, {{16, 16, 16, 16, 16}, 128, false});
}

// 8 voices and 40 drones.
void TypicalPlay(benchmark::State& state) {
    renderLoad(state, {{2, 2, 2, 1, 1}, 40, false});
}

// As above, with every drone's level and pan set before each call.
void FullLoadMovingDrones(benchmark::State& state) {
    renderLoad(state, {{16, 16, 16, 16, 16}, 128, true});
}
void TypicalPlayMovingDrones(benchmark::State& state) {
    renderLoad(state, {{2, 2, 2, 1, 1}, 40, true});
}

// Nothing sounding: the cost of the effect chain alone.
void Silence(benchmark::State& state) {
    renderLoad(state, {{0, 0, 0, 0, 0}, 0, false});
}

} // namespace

BENCHMARK(FullLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(TypicalPlay)->Unit(benchmark::kMillisecond);
BENCHMARK(FullLoadMovingDrones)->Unit(benchmark::kMillisecond);
BENCHMARK(TypicalPlayMovingDrones)->Unit(benchmark::kMillisecond);
BENCHMARK(Silence)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
