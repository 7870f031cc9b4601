// Costs of the game's own work per displayed frame: a busy play-state frame
// (its draw, which runs one update and paints the canvas twice, plus the
// main loop's update), and a merge burst's life.

#include "helper/Random.h"
#include "src/Entity.h"
#include "src/Explosion.h"
#include "src/GamePlayState.h"
#include "src/SelvarSounder.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/RecordingDrawer.h"

#include <benchmark/benchmark.h>

namespace {

// Knows the sprite sheet's images and draws nothing, so only the game's own
// work is measured.
class SilentDrawer : public RecordingDrawer {
public:
    void drawImage(const std::wstring&, const TwoFloats&, const TwoFloats&, const Colour&,
                   float) override {}
    void drawImageRotated(const std::wstring&, const TwoFloats&, float, const TwoFloats&,
                          const TwoFloats&, const Colour&, float) override {}
    void drawText(const std::wstring&, const std::wstring&, const TwoFloats&, float, int, float,
                  const Colour&, float) override {}
    void fillRect(const TwoFloats&, const TwoFloats&, const Colour&, float) override {}
    void beginFrameBuffer() override {}
    void endFrameBuffer() override {}
};

} // namespace

static void PlayStateFrame(benchmark::State& state) {
    FakeApplication app;
    app.data().mode = SelvarGlobalData::Playground;
    std::shared_ptr<Sounder> sounder = std::make_shared<SelvarSounder>();
    std::shared_ptr<Drawer> drawer = std::make_shared<SilentDrawer>();
    Random::getInstance()->setCounter(99);
    GamePlayState play(&app, sounder);
    // A full field: 31 free creatures of mixed shapes apart from each other,
    // six completed ones near the player, and four bursts.
    for (int i = 0; i < 31; ++i) {
        const EntityShape& shape = entityShapes[i % 3];
        TwoFloats at(60.0f + 160.0f * (i % 8), 60.0f + 170.0f * (i / 8));
        float hue = Random::getInstance()->getFloat(1.0f);
        play.entities.push_back(
            std::make_shared<Entity>(at, Colour::hslToRgb(Colour(hue, 1.0f, 0.8f)), shape.imageName,
                                     shape.size, app.drawingArea, &play.sounder, shape.droneShape));
    }
    for (int i = 0; i < 6; ++i)
        play.completedEntities.push_back(std::make_shared<Entity>(
            TwoFloats(500.0f + 50.0f * i, 300.0f), Colour(1, 0.8f, 0.8f), L"TriangleThing", 56.0f,
            app.drawingArea, &play.sounder, 1.0f));
    for (int i = 0; i < 4; ++i)
        play.explosions.push_back(
            std::make_shared<Explosion>(TwoFloats(300.0f * i, 200.0f), Colour(0.8f, 1, 0.8f)));
    for (auto _ : state) {
        play.update();
        play.draw(drawer, 0.0f);
    }
    state.counters["creatures"] = static_cast<double>(play.entities.size());
}
BENCHMARK(PlayStateFrame)->Unit(benchmark::kMicrosecond);

static void ExplosionLife(benchmark::State& state) {
    std::shared_ptr<Drawer> drawer = std::make_shared<SilentDrawer>();
    for (auto _ : state) {
        Explosion burst(TwoFloats(640, 360), Colour(1, 0.8f, 0.8f));
        // The part of its life in which its clouds and sparks move.
        for (int i = 0; i < 120; ++i) {
            burst.update();
            burst.draw(drawer);
        }
        benchmark::DoNotOptimize(burst.finished);
    }
}
BENCHMARK(ExplosionLife)->Unit(benchmark::kMicrosecond);
