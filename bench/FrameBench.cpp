// The cost of one frame of a busy screen: 500 sprites sharing one texture and 100 labels
// sharing one glyph atlas, every sprite moving, stepped through Director::mainLoop.
//
//   BM_Frame/headless/...   no GL: the CPU side of a frame alone (update, actions, the
//                           draw traversal building and sorting the render commands);
//   BM_Frame/offscreen/...  on the offscreen EGL view (Mesa): the same plus the GL calls,
//                           with glFinish so that every frame is paid for in full.
// The layout argument: "grouped" adds the 500 sprites, then the 100 labels (what the
// batching is for: consecutive quads with one texture are one draw call); "interleaved"
// alternates five sprites and one label, the worst order for batching.
//
// Counters: frame_us (wall time per frame, microseconds), draw_calls (glDrawElements per
// frame; 0 headless, where nothing is drawn), vertices per frame.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "image/Texture2D.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

using namespace vantor;

namespace {

constexpr int kSprites = 500;
constexpr int kLabels = 100;

enum class Layout { Grouped, Interleaved };

// A 32x32 picture with a border, shared by every sprite.
Texture2D* makeTexture() {
    std::vector<unsigned char> pixels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned char* p = &pixels[(y * 32 + x) * 4];
            const bool edge = x < 2 || y < 2 || x > 29 || y > 29;
            p[0] = edge ? 255 : 80;
            p[1] = edge ? 255 : static_cast<unsigned char>(x * 8);
            p[2] = edge ? 255 : static_cast<unsigned char>(y * 8);
            p[3] = 255;
        }
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), 32, 32);
    texture->autorelease();
    return texture;
}

Scene* makeScene(Layout layout) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Texture2D* texture = makeTexture();

    int sprites = 0, labels = 0;
    auto addSprite = [&] {
        Sprite* sprite = Sprite::createWithTexture(texture);
        const float x = 20.f + (sprites % 25) * 28.f, y = 40.f + (sprites / 25) * 60.f;
        sprite->setPosition(Vec2(x, y));
        sprite->runAction(RepeatForever::create(RotateBy::create(1.f + (sprites % 7) * 0.25f, 360.f)));
        layer->addChild(sprite);
        ++sprites;
    };
    auto addLabel = [&] {
        Label* label = Label::createWithSystemFont("ユーザー名 " + std::to_string(labels), "Helvetica", 24.f);
        label->setPosition(Vec2(120.f + (labels % 4) * 160.f, 60.f + (labels / 4) * 48.f));
        layer->addChild(label);
        ++labels;
    };
    if (layout == Layout::Grouped) {
        while (sprites < kSprites) addSprite();
        while (labels < kLabels) addLabel();
    } else {
        while (sprites < kSprites || labels < kLabels) {
            for (int i = 0; i < 5 && sprites < kSprites; ++i) addSprite();
            if (labels < kLabels) addLabel();
        }
    }
    return scene;
}

void BM_Frame(benchmark::State& state, bool offscreen, Layout layout) {
    Director::resetInstance();
    Renderer::instance().reset();
    RefPtr<GLView> view(offscreen ? GLView::createOffscreen(GLView::kDefaultName, Size(720.f, 1280.f))
                                  : GLView::createHeadless(GLView::kDefaultName, Size(720.f, 1280.f)));
    if (!view || (offscreen && !view->hasContext())) {
        state.SkipWithError("no offscreen EGL context");
        return;
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(view.get());
    director->runWithScene(makeScene(layout));
    // Warm-up: texture uploads and glyph atlases happen in the first frames.
    for (int i = 0; i < 3; ++i) director->mainLoop(1.f / 60.f);

    const Renderer& renderer = Renderer::instance();
    double drawCalls = 0, vertices = 0, micros = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop(1.f / 60.f);
        if (offscreen) glFinish();
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        drawCalls += renderer.frameStats().drawCalls;
        vertices += renderer.frameStats().vertices;
    }
    state.counters["frame_us"] = benchmark::Counter(micros, benchmark::Counter::kAvgIterations);
    state.counters["draw_calls"] = benchmark::Counter(drawCalls, benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = benchmark::Counter(vertices, benchmark::Counter::kAvgIterations);

    director->setOpenGLView(nullptr);
    Director::resetInstance();
    view.reset();
    AutoreleasePool::instance().drain();
    Renderer::instance().reset();
}

BENCHMARK_CAPTURE(BM_Frame, headless/grouped, false, Layout::Grouped)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, headless/interleaved, false, Layout::Interleaved)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, offscreen/grouped, true, Layout::Grouped)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, offscreen/interleaved, true, Layout::Interleaved)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
