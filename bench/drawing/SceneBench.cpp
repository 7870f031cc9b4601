// The peer framework's reference scene, drawn through each drawer and timed
// the way the scene's own script times it, so the two sets of figures can
// stand side by side: a 1280 x 720 window, 20 square regions of 56 to 112
// pixels shelf-packed into a 512 x 512 atlas, and five cases of 300 frames
// each, of which the first 30 are left out:
//   0  clear and present only;
//   a  1,000 tinted sprites, each turned about its centre, one call each;
//   b  the same 1,000 through a sprite batch rebuilt every frame;
//   c  10,000 through a batch rebuilt every frame;
//   d  100 lines of text in Prociono at 72 pixels, laid out every frame.
// A frame's time is wall time from the start of the frame (events, clear,
// drawing) to just after the buffer swap, so it includes the rasterising
// that a software renderer does at the swap. Besides that, "submit" is the
// time up to the end of the frame (endFrame and the swap), as the peer's
// script takes it up to its present: what the main thread spends issuing
// the frame's draws, without what either defers to the end of the frame.
//
// Each benchmark runs one case for the frames given (one iteration) and
// reports ms per frame as its time; it also prints a line
//   RESULT <drawer> <case> <ms> ms/frame submit <ms>
// for scripts. SELVAR_SCENE_FRAMES and SELVAR_SCENE_WARMUP change the frame
// counts (300 and 30), for a quick run; SELVAR_SCENE_SHORTCUTS=0 has the
// shader drawer draw without its shortcuts, for their gain; with
// SELVAR_SCENE_SHOT set, each case's last frame is written to that file.
#include <GL/glew.h>

#include "bench/drawing/BenchWindow.h"
#include "drawing/GLESDrawer.h"
#include "drawing/GLImmediateDrawer.h"
#include "src/AppSettings.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int windowWidth = 1280;
constexpr int windowHeight = 720;
constexpr int atlasSide = 512;
constexpr int regionCount = 20;
constexpr float twoPi = 6.283185307179586f;

int envCount(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr)
        return fallback;
    const int value = std::atoi(text);
    return value > 0 ? value : fallback;
}

// A small fixed generator, so every run and both drawers draw the same
// scene: xorshift64*, uniform doubles in [0, 1).
class SceneRandom {
public:
    explicit SceneRandom(std::uint64_t seed) : state(seed) {}
    double next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<double>((state * 2685821657736338717ULL) >> 11) *
               (1.0 / 9007199254740992.0);
    }
    int below(int n) { return std::min(n - 1, static_cast<int>(next() * n)); }

private:
    std::uint64_t state;
};

struct Square {
    int x, y, side;
};

// Sides 56 to 112, placed left to right in rows with one pixel between.
std::vector<Square> packRegions() {
    std::vector<Square> squares;
    int x = 1;
    int y = 1;
    int rowHeight = 0;
    for (int i = 0; i < regionCount; ++i) {
        const int side = 56 + static_cast<int>(std::floor(i * 56.0 / 19.0 + 0.5));
        if (x + side + 1 > atlasSide) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        squares.push_back(Square{x, y, side});
        x += side + 1;
        rowHeight = std::max(rowHeight, side);
    }
    return squares;
}

// The scene's atlas picture: 128-pixel cells, each a soft disc over a
// colour gradient, premultiplied as the drawers take their pictures.
unsigned char* atlasPixels() {
    unsigned char* pixels = new unsigned char[atlasSide * atlasSide * 4];
    for (int y = 0; y < atlasSide; ++y) {
        for (int x = 0; x < atlasSide; ++x) {
            const double d = std::hypot((x % 128) - 64, (y % 128) - 64) / 64.0;
            const double a = std::max(0.0, std::min(1.0, 1.2 - d));
            const int alpha = static_cast<int>(a * 255);
            const int rgb[3] = {x * 255 / atlasSide, y * 255 / atlasSide, (x ^ y) & 0xFF};
            unsigned char* p = pixels + (y * atlasSide + x) * 4;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>(rgb[c] * alpha / 255);
            p[3] = static_cast<unsigned char>(alpha);
        }
    }
    return pixels;
}

struct SceneAtlas : TextureAtlas {
    explicit SceneAtlas(const std::vector<Square>& squares) : parts(squares.size()) {
        for (std::size_t i = 0; i < squares.size(); ++i) {
            parts[i].name = L"scene" + std::to_wstring(i);
            parts[i].textureName = L"scene";
            parts[i].x = squares[i].x / float(atlasSide);
            parts[i].y = squares[i].y / float(atlasSide);
            parts[i].width = squares[i].side / float(atlasSide);
            parts[i].height = squares[i].side / float(atlasSide);
        }
        regions = parts.data();
        regionCount = static_cast<int>(parts.size());
    }
    std::vector<AtlasRegion> parts;
};

struct Sprite {
    int region;
    float x, y, angle, half;
    Colour tint;
    float alpha;
};

struct Line {
    std::wstring text;
    float x, y;
};

// A window, a context and a drawer holding the scene, made once per drawer.
class Scene {
public:
    static Scene& get(Kind kind) { return sceneFor<Scene>(kind); }

    bool ready = false;
    std::unique_ptr<Drawer> drawer;
    std::vector<Sprite> sprites1k;
    std::vector<Sprite> sprites10k;
    std::vector<Line> lines;
    std::vector<std::wstring> names;
    const std::wstring font = L"SceneFont";

    void drawOneByOne(const std::vector<Sprite>& sprites) {
        const TwoFloats unit(1.0f, 1.0f);
        for (const Sprite& s : sprites)
            drawer->drawImageRotated(names[s.region], TwoFloats(s.x - s.half, s.y - s.half),
                                     s.angle, TwoFloats(s.half, s.half), unit, s.tint, s.alpha);
    }

    // Every sprite into the emptied batch at its turned corners (top-left,
    // bottom-left, top-right, bottom-right), then the batch drawn.
    void drawRebuiltBatch(const std::vector<Sprite>& sprites) {
        drawer->clearBatch();
        for (const Sprite& s : sprites) {
            const float c = std::cos(s.angle);
            const float n = std::sin(s.angle);
            const float h = s.half;
            const TwoFloats local[4] = {TwoFloats(-h, -h), TwoFloats(-h, h), TwoFloats(h, -h),
                                        TwoFloats(h, h)};
            TwoFloats corners[4];
            for (int k = 0; k < 4; ++k)
                corners[k] = TwoFloats(s.x + local[k].x * c - local[k].y * n,
                                       s.y + local[k].x * n + local[k].y * c);
            drawer->batchImageQuad(names[s.region], corners, s.tint, s.alpha);
        }
        drawer->drawBatch();
    }

    void drawLines() {
        const Colour white(1.0f, 1.0f, 1.0f);
        for (const Line& line : lines)
            drawer->drawText(line.text, font, TwoFloats(line.x, line.y + baseline), 1.0e6f, 0, 1.0f,
                             white, 1.0f);
    }

    // Runs the frames of one case; the mean frame and submit times of the
    // frames after the warm-up, in ms.
    template <typename Draw>
    void run(int frames, int warmup, Draw draw, double* frameMs, double* submitMs) {
        using Clock = std::chrono::steady_clock;
        double frameTotal = 0.0;
        double submitTotal = 0.0;
        for (int frame = 1; frame <= frames; ++frame) {
            const Clock::time_point start = Clock::now();
            SDL_Event event;
            SDL_PumpEvents();
            while (SDL_PollEvent(&event) != 0) {
            }
            drawer->beginFrame();
            draw();
            const Clock::time_point submitted = Clock::now();
            if (frame == frames)
                saveShot();
            drawer->endFrame();
            window.swap();
            const Clock::time_point end = Clock::now();
            if (frame > warmup) {
                frameTotal += std::chrono::duration<double, std::milli>(end - start).count();
                submitTotal += std::chrono::duration<double, std::milli>(submitted - start).count();
            }
        }
        const int counted = std::max(1, frames - warmup);
        *frameMs = frameTotal / counted;
        *submitMs = submitTotal / counted;
    }

    // With SELVAR_SCENE_SHOT set, the last frame's pixels go to that file
    // (raw RGB, bottom row first), to compare drawers or builds.
    void saveShot() {
        const char* path = std::getenv("SELVAR_SCENE_SHOT");
        if (path == nullptr)
            return;
        std::vector<unsigned char> rgb;
        drawer->readScreen(rgb);
        if (FILE* file = std::fopen(path, "wb")) {
            std::fwrite(rgb.data(), 1, rgb.size(), file);
            std::fclose(file);
        }
    }

private:
    friend Scene& ::sceneFor<Scene>(Kind);

    explicit Scene(Kind kind) : window("scene bench", windowWidth, windowHeight, 0) {
        if (!window.open())
            return;
        drawer = BenchWindow::makeDrawer(kind);
        if (!drawer)
            return;
        const char* shortcuts = std::getenv("SELVAR_SCENE_SHORTCUTS");
        if (kind == Kind::Shader && shortcuts != nullptr && std::string(shortcuts) == "0")
            static_cast<GLESDrawer*>(drawer.get())->setShortcuts(false);
        AppSettings settings;
        settings.drawingWidth = windowWidth;
        settings.drawingHeight = windowHeight;
        drawer->initialise(windowWidth, windowHeight, settings);
        // The scene's background; the drawers clear with whatever is set.
        glClearColor(0.1f, 0.1f, 0.15f, 1.0f);

        const std::vector<Square> squares = packRegions();
        SceneAtlas atlas(squares);
        drawer->loadTextureAtlas(atlasPixels(), atlasSide, atlasSide, &atlas);
        for (const AtlasRegion& region : atlas.parts)
            names.push_back(region.name);
        drawer->loadFont(L"Prociono", 72.0f, font);
        if (drawer->getImageInfo(names[0]) == nullptr ||
            drawer->getImageInfo(L"SceneFontL") == nullptr)
            return;
        // Text is placed by its top there and by its baseline here: the
        // capital's top stands this far above the baseline.
        baseline = capitalTop();

        SceneRandom random(12345);
        sprites1k = makeSprites(1000, squares, random);
        sprites10k = makeSprites(10000, squares, random);
        const wchar_t* words[] = {L"Sphinx", L"of",  L"black", L"quartz,", L"judge",
                                  L"my",     L"vow", L"42",    L"Wizard",  L"jumps"};
        for (int i = 1; i <= 100; ++i) {
            wchar_t number[8];
            std::swprintf(number, 8, L"L%03d", i);
            Line line;
            line.text = std::wstring(number) + L" " + words[i % 10] + L" " + words[(i * 3) % 10] +
                        L" " + words[(i * 7) % 10];
            line.x = static_cast<float>(random.next() * (windowWidth - 300));
            line.y = static_cast<float>(random.next() * (windowHeight - 80));
            lines.push_back(line);
        }
        ready = true;
    }

    float capitalTop() {
        TextLayout probe;
        drawer->drawTextCached(L"L", font, probe, TwoFloats(0.0f, 0.0f), 1.0e6f, 0, 1.0f, Colour(),
                               0.0f);
        return probe.placements.empty() ? 0.0f : -probe.placements[0].y;
    }

    static std::vector<Sprite> makeSprites(int count, const std::vector<Square>& squares,
                                           SceneRandom& random) {
        std::vector<Sprite> sprites;
        for (int i = 0; i < count; ++i) {
            Sprite s;
            s.region = random.below(regionCount);
            s.half = squares[s.region].side * 0.5f;
            s.x = static_cast<float>(random.next() * windowWidth);
            s.y = static_cast<float>(random.next() * windowHeight);
            s.angle = static_cast<float>(random.next() * twoPi);
            const float r = static_cast<float>(0.5 + 0.5 * random.next());
            const float g = static_cast<float>(0.5 + 0.5 * random.next());
            const float b = static_cast<float>(0.5 + 0.5 * random.next());
            s.tint = Colour(r, g, b);
            s.alpha = static_cast<float>(0.75 + 0.25 * random.next());
            sprites.push_back(s);
        }
        return sprites;
    }

    BenchWindow window;
    float baseline = 0.0f;
};

enum class Case { ClearPresent, OneByOne, Batch1k, Batch10k, Text };

const char* caseName(Case c) {
    switch (c) {
    case Case::ClearPresent:
        return "0_baseline_clear_present";
    case Case::OneByOne:
        return "a_1000_draw_quad_setColor";
    case Case::Batch1k:
        return "b_1000_spritebatch_rebuilt";
    case Case::Batch10k:
        return "c_10000_spritebatch_rebuilt";
    case Case::Text:
        return "d_100_print_72pt";
    }
    return "";
}

void BM_Scene(benchmark::State& state, Kind kind, Case which) {
    Scene& scene = Scene::get(kind);
    if (!scene.ready) {
        state.SkipWithError("no OpenGL window, drawer, atlas or Prociono font");
        return;
    }
    const int frames = envCount("SELVAR_SCENE_FRAMES", 300);
    const int warmup = std::min(frames - 1, envCount("SELVAR_SCENE_WARMUP", 30));
    double frameMs = 0.0;
    double submitMs = 0.0;
    for (auto _ : state) {
        switch (which) {
        case Case::ClearPresent:
            scene.run(
                frames, warmup, [] {}, &frameMs, &submitMs);
            break;
        case Case::OneByOne:
            scene.run(
                frames, warmup, [&] { scene.drawOneByOne(scene.sprites1k); }, &frameMs, &submitMs);
            break;
        case Case::Batch1k:
            scene.run(
                frames, warmup, [&] { scene.drawRebuiltBatch(scene.sprites1k); }, &frameMs,
                &submitMs);
            break;
        case Case::Batch10k:
            scene.run(
                frames, warmup, [&] { scene.drawRebuiltBatch(scene.sprites10k); }, &frameMs,
                &submitMs);
            break;
        case Case::Text:
            scene.run(
                frames, warmup, [&] { scene.drawLines(); }, &frameMs, &submitMs);
            break;
        }
        state.SetIterationTime(frameMs / 1000.0);
    }
    state.counters["submit_ms"] = submitMs;
    std::printf("RESULT %s %s %.3f ms/frame submit %.3f\n",
                kind == Kind::Shader ? "GLESDrawer" : "GLImmediateDrawer", caseName(which), frameMs,
                submitMs);
    std::fflush(stdout);
}

#define SCENE_CASE(name, which)                                                                    \
    BENCHMARK_CAPTURE(BM_Scene, name##_GLESDrawer, Kind::Shader, which)                            \
        ->Iterations(1)                                                                            \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_Scene, name##_GLImmediateDrawer, Kind::Immediate, which)                  \
        ->Iterations(1)                                                                            \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)

SCENE_CASE(clear_present, Case::ClearPresent);
SCENE_CASE(sprites_one_by_one, Case::OneByOne);
SCENE_CASE(batch_1k, Case::Batch1k);
SCENE_CASE(batch_10k, Case::Batch10k);
SCENE_CASE(text, Case::Text);

} // namespace

BENCHMARK_MAIN();
