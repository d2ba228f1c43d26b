// The desktop front end's costs: drawing one frame of the Home scene offscreen at 1080 x 1920, and one
// pointer press and release raycast through a screen of 2,000 UI objects.

#include "host/AppHost.h"
#include "app/BuildSettings.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <benchmark/benchmark.h>

#include "bench/UiListScreen.h"
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace tromo;
using namespace tromo::platform;

namespace {

void BM_RenderHomeFrameOffscreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::setSink([](LogLevel, std::string_view) {});
    BuildSettings::install(BuildSettings{});
    DesktopWindow window({"bench", 960});
    if (!window.isOpen()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    AppOptions options;
    options.contentDir = TROMO_CONTENT_DIR;
    options.randomSeed = 1; // the same frame in every run
    AppHost host(options, [] { return std::make_unique<DesktopDevice>(NetworkReachability::NotReachable); });
    UiRenderer renderer(window.renderer());
    host.content().initialize();
    for (int i = 0; i < 2; ++i)
        host.tick(1.0f / 30);
    host.content().loadScene("Home", LoadSceneMode::Single);
    for (int i = 0; i < 30; ++i) {
        window.beginFrame(host.engine());
        host.tick(1.0f / 30);
        renderer.draw(window.canvasWidth(), window.canvasHeight(), 0);
    }
    for (auto _ : state) {
        window.beginFrame(host.engine());
        renderer.draw(window.canvasWidth(), window.canvasHeight(), 0);
        SDL_RenderFlush(window.renderer());
    }
    state.counters["graphics"] = static_cast<double>(collectUiDrawList().size());
    Log::setSink({});
}
BENCHMARK(BM_RenderHomeFrameOffscreen)->Unit(benchmark::kMillisecond);


void BM_PointerPressOverUiObjects(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    Engine engine;
    tromo::bench::buildListScreen(static_cast<int>(state.range(0)));
    engine.tick(1.0f / 60);
    for (auto _ : state) {
        // One press and its release over the middle of the screen: two raycasts and the handlers they find.
        engine.input().queuePointer({0, {540, 960}, PointerPhase::Down});
        engine.input().queuePointer({0, {540, 960}, PointerPhase::Up});
        engine.tick(1.0f / 60);
    }
    Log::setSink({});
}
BENCHMARK(BM_PointerPressOverUiObjects)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
