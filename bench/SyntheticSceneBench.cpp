// Rendering synthetic camera frames: what a tracker test or benchmark pays for each frame it plays.

#include "platform/vision/SyntheticScene.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace tromo::platform;

namespace {

// The scene is loaded before the timed loop, so the figure covers render() and not the reading of
// the scenario. A file that fails to load marks the benchmark as skipped.
void renderScenario(benchmark::State& state, const char* file) {
    auto scene =
        SyntheticScene::load(std::string(TROMO_SOURCE_DIR) + "/tests/platform/vision/scenarios/" + file);
    if (!scene.ok()) {
        state.SkipWithError(scene.error().describe().c_str());
        return;
    }
    int index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.value()->render(index));
        // Wraps after the last frame, since there can be more iterations than frames: 3 frames
        // play as 0, 1, 2, 0.
        index = (index + 1) % scene.value()->frameCount();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(renderScenario, oneTile, "one-tile.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderScenario, fourTiles, "four-tiles.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderScenario, eightTiles, "eight-tiles.json")->Unit(benchmark::kMillisecond);
