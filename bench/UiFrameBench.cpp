// One idle frame of a screen with 2,000 UI objects: the fixed cost every frame pays.

#include <benchmark/benchmark.h>

#include "bench/UiListScreen.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace tromo::platform;

namespace {


void BM_IdleFrameWithUiObjects(benchmark::State& state) {
    // Swallows log lines, so that writing them does not add to the measured time.
    Log::setSink([](LogLevel, std::string_view) {});
    Engine engine;
    tromo::bench::buildListScreen(static_cast<int>(state.range(0)));
    // Ticked once before timing, so what the first frame does for newly built objects is not
    // counted as idle cost.
    engine.tick(1.0f / 60);
    for (auto _ : state) engine.tick(1.0f / 60);
    Log::setSink({});
}
// 2000 gives 2000 / 10 = 200 rows, each one row object and nine cells.
BENCHMARK(BM_IdleFrameWithUiObjects)->Arg(2000);

void BM_RaycastOverUiObjects(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    Engine engine;
    tromo::bench::buildListScreen(static_cast<int>(state.range(0)));
    engine.tick(1.0f / 60);
    // Fetched after the screen is built, because buildListScreen creates the event system.
    EventSystem* events = EventSystem::current();
    for (auto _ : state) benchmark::DoNotOptimize(events->RaycastAll({540, 960}));
    Log::setSink({});
}
BENCHMARK(BM_RaycastOverUiObjects)->Arg(2000);

} // namespace
