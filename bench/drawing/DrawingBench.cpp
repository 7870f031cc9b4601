// One heavy game frame: 1,000 tinted, rotated sprites from one atlas and 100
// lines of text in "BigFont" (Prociono at 72 points), drawn one by one and
// through the sprite batch, by the shader drawer and by the fixed-function
// drawer. Each iteration is one whole frame, finished on
// the GPU (glFinish), so the time per iteration is the time per frame.
#include <GL/glew.h>

#include "bench/drawing/BenchWindow.h"
#include "drawing/GLESDrawer.h"
#include "drawing/GLImmediateDrawer.h"
#include "drawing/TextLayout.h"
#include "src/AppSettings.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int spriteCount = 1000;
constexpr int textLines = 100;
constexpr int sheetRegions = 8;

struct Sprite {
    int region;
    TwoFloats position;
    float angle;
    float scale;
    Colour tint;
    float alpha;
};

// An 8-region sprite sheet of 256 x 128 with soft round sprites.
struct SpriteSheet : TextureAtlas {
    SpriteSheet() {
        for (int i = 0; i < sheetRegions; ++i) {
            parts[i].name = L"sprite" + std::to_wstring(i);
            parts[i].textureName = L"sheet";
            parts[i].x = (i % 4) * 0.25f;
            parts[i].y = (i / 4) * 0.5f;
            parts[i].width = 0.25f;
            parts[i].height = 0.5f;
        }
        regions = parts;
        regionCount = sheetRegions;
    }
    static unsigned char* pixels() {
        unsigned char* p = new unsigned char[256 * 128 * 4];
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 256; ++x) {
                const float dx = (x % 64) - 31.5f;
                const float dy = (y % 64) - 31.5f;
                const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 32.0f);
                unsigned char* q = p + (y * 256 + x) * 4;
                const unsigned char alpha = static_cast<unsigned char>(a * 255.0f);
                q[0] = alpha;
                q[1] = static_cast<unsigned char>(alpha * ((x / 64) % 2));
                q[2] = static_cast<unsigned char>(alpha * (y / 64));
                q[3] = alpha;
            }
        }
        return p;
    }
    AtlasRegion parts[sheetRegions];
};

// The window, the context and a drawer with the frame's resources, made once
// per drawer; each benchmark makes its scene's context current.
class Scene {
public:
    static Scene& get(Kind kind) { return sceneFor<Scene>(kind); }

    bool ready = false;
    BenchWindow window;
    std::unique_ptr<Drawer> drawer;
    std::vector<Sprite> sprites;
    std::vector<std::wstring> names;
    std::vector<std::wstring> lines;
    std::vector<TextLayout> layouts;
    const std::wstring font = L"BigFont";

    void drawText(bool cached) {
        const Colour ink(0.9f, 0.95f, 1.0f);
        for (int i = 0; i < textLines; ++i) {
            const TwoFloats position(20.0f + (i / 40) * 420.0f, 30.0f + (i % 40) * 17.0f);
            if (cached)
                drawer->drawTextCached(lines[i], font, layouts[i], position, 1600.0f, 0, 0.25f, ink,
                                       0.8f);
            else
                drawer->drawText(lines[i], font, position, 1600.0f, 0, 0.25f, ink, 0.8f);
        }
    }

    // The four corners of a sprite turned about its centre, in the batch's
    // order: top-left, bottom-left, top-right, bottom-right.
    void corners(const Sprite& s, TwoFloats out[4]) const {
        const float half = 32.0f * s.scale;
        const float c = std::cos(s.angle);
        const float n = std::sin(s.angle);
        const TwoFloats centre = s.position + TwoFloats(half, half);
        const TwoFloats local[4] = {TwoFloats(-half, -half), TwoFloats(-half, half),
                                    TwoFloats(half, -half), TwoFloats(half, half)};
        for (int k = 0; k < 4; ++k)
            out[k] = centre +
                     TwoFloats(local[k].x * c - local[k].y * n, local[k].x * n + local[k].y * c);
    }

    // Every sprite into a fresh batch, at its turned corners.
    void batchSprites() {
        TwoFloats quad[4];
        drawer->clearBatch();
        for (const Sprite& s : sprites) {
            corners(s, quad);
            drawer->batchImageQuad(names[s.region], quad, s.tint, s.alpha);
        }
    }

    void finish() {
        drawer->endFrame();
        glFinish();
        window.swap();
    }

private:
    friend Scene& ::sceneFor<Scene>(Kind);

    explicit Scene(Kind kind) : window("drawing bench", 1280, 720, SDL_WINDOW_HIDDEN) {
        if (!window.open())
            return;
        drawer = BenchWindow::makeDrawer(kind);
        if (!drawer)
            return;
        AppSettings settings;
        drawer->initialise(1280, 720, settings);
        SpriteSheet sheet;
        drawer->loadTextureAtlas(SpriteSheet::pixels(), 256, 128, &sheet);
        drawer->loadFont(L"Prociono", 72.0f, font);
        if (drawer->getImageInfo(L"BigFontA") == nullptr)
            return;

        for (int i = 0; i < sheetRegions; ++i)
            names.push_back(sheet.parts[i].name);
        if (drawer->getImageInfo(names[0]) == nullptr)
            return;
        std::srand(7);
        for (int i = 0; i < spriteCount; ++i) {
            Sprite s;
            s.region = i % sheetRegions;
            s.position = TwoFloats(float(std::rand() % 1240), float(std::rand() % 680));
            s.angle = (std::rand() % 628) / 100.0f;
            s.scale = 0.4f + (std::rand() % 100) / 100.0f;
            s.tint = Colour((std::rand() % 100) / 100.0f, 0.6f, 1.0f);
            s.alpha = 0.5f + (std::rand() % 50) / 100.0f;
            sprites.push_back(s);
        }
        for (int i = 0; i < textLines; ++i)
            lines.push_back(L"Line " + std::to_wstring(i) + L": the creatures drift and hum");
        layouts.resize(textLines);
        ready = true;
    }
};

bool skipUnlessReady(benchmark::State& state, Scene& scene) {
    if (scene.ready)
        return false;
    state.SkipWithError("no OpenGL window, drawer or Prociono font");
    return true;
}

// Sprites one by one with drawImageRotated, text from cached layouts.
void BM_FrameOneByOne(benchmark::State& state, Kind kind) {
    Scene& scene = Scene::get(kind);
    if (skipUnlessReady(state, scene))
        return;
    Drawer& d = *scene.drawer;
    for (auto _ : state) {
        d.beginFrame();
        for (const Sprite& s : scene.sprites)
            d.drawImageRotated(scene.names[s.region], s.position, s.angle, TwoFloats(32, 32),
                               TwoFloats(s.scale, s.scale), s.tint, s.alpha);
        scene.drawText(true);
        scene.finish();
    }
    state.SetItemsProcessed(state.iterations() * spriteCount);
}

// Unrotated sprites one by one with drawImage, for the cost of the turn.
void BM_FrameDrawImage(benchmark::State& state, Kind kind) {
    Scene& scene = Scene::get(kind);
    if (skipUnlessReady(state, scene))
        return;
    Drawer& d = *scene.drawer;
    for (auto _ : state) {
        d.beginFrame();
        for (const Sprite& s : scene.sprites)
            d.drawImage(scene.names[s.region], s.position, TwoFloats(s.scale, s.scale), s.tint,
                        s.alpha);
        scene.drawText(true);
        scene.finish();
    }
    state.SetItemsProcessed(state.iterations() * spriteCount);
}

// The batch rebuilt every frame from turned corners: moving sprites.
void BM_FrameBatchRebuilt(benchmark::State& state, Kind kind) {
    Scene& scene = Scene::get(kind);
    if (skipUnlessReady(state, scene))
        return;
    Drawer& d = *scene.drawer;
    for (auto _ : state) {
        d.beginFrame();
        scene.batchSprites();
        d.drawBatch();
        scene.drawText(true);
        scene.finish();
    }
    state.SetItemsProcessed(state.iterations() * spriteCount);
}

// A batch built once and drawn every frame: still scenery.
void BM_FrameBatchStatic(benchmark::State& state, Kind kind) {
    Scene& scene = Scene::get(kind);
    if (skipUnlessReady(state, scene))
        return;
    Drawer& d = *scene.drawer;
    scene.batchSprites();
    for (auto _ : state) {
        d.beginFrame();
        d.drawBatch();
        scene.drawText(true);
        scene.finish();
    }
    state.SetItemsProcessed(state.iterations() * spriteCount);
}

// The 100 lines alone, laid out anew each frame against drawn from cache.
void BM_TextLaidOutEachFrame(benchmark::State& state, Kind kind) {
    Scene& scene = Scene::get(kind);
    if (skipUnlessReady(state, scene))
        return;
    for (auto _ : state) {
        scene.drawer->beginFrame();
        scene.drawText(false);
        scene.finish();
    }
}

void BM_TextCached(benchmark::State& state, Kind kind) {
    Scene& scene = Scene::get(kind);
    if (skipUnlessReady(state, scene))
        return;
    for (auto _ : state) {
        scene.drawer->beginFrame();
        scene.drawText(true);
        scene.finish();
    }
}

// Each case through both drawers. The fixed-function drawer has no batch:
// its batch calls draw at once, so the rebuilt batch measures that, and a
// static batch would measure nothing.
#define BOTH_DRAWERS(bench)                                                                        \
    BENCHMARK_CAPTURE(bench, GLESDrawer, Kind::Shader)                                             \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime();                                                                           \
    BENCHMARK_CAPTURE(bench, GLImmediateDrawer, Kind::Immediate)                                   \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()

BOTH_DRAWERS(BM_FrameOneByOne);
BOTH_DRAWERS(BM_FrameDrawImage);
BOTH_DRAWERS(BM_FrameBatchRebuilt);
BENCHMARK_CAPTURE(BM_FrameBatchStatic, GLESDrawer, Kind::Shader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BOTH_DRAWERS(BM_TextLaidOutEachFrame);
BOTH_DRAWERS(BM_TextCached);

} // namespace

BENCHMARK_MAIN();
