// The figures' per-frame and per-appearance costs: making a figure from its loaded template (what a
// tile coming into view pays), and one animator update of fifty figures in the middle of their idle
// cycles (a crowded AR view or a box figure's circle, every frame).

#include "platform/engine/Engine.h"
#include "platform/engine/Prefab.h"
#include "platform/render/Animator.h"
#include "tests/support/TestApp.h"
#include "units/BaseUnit.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tromo;
using namespace tromo::platform;

// The headless app with the content pack, and the loaded template of one player figure.
struct FigureContent {
    FigureContent() {
        testing::TestApp::Options options;
        options.launch = false;
        app = std::make_unique<testing::TestApp>(options);
        app->host().content().initialize();
        app->step();
        load = app->host().content().load<PrefabAsset>("Zion Hart");
        controller = app->host().content().load<AnimatorController>("FigureController");
        app->runUntil([&] { return load.isDone() && controller.isDone(); }, 5);
    }
    ~FigureContent() {
        load.release();
        controller.release();
    }
    std::unique_ptr<testing::TestApp> app;
    AssetHandle<PrefabAsset> load;
    AssetHandle<AnimatorController> controller;
};

void BM_InstantiateFigure(benchmark::State& state) {
    FigureContent content;
    if (!content.load.succeeded()) {
        state.SkipWithError("the figure template did not load");
        return;
    }
    for (auto _ : state) {
        GameObject* figure = Instantiate(content.load.result()->prefab);
        benchmark::DoNotOptimize(figure);
        state.PauseTiming();
        Engine::current().DestroyImmediate(figure);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateFigure)->Unit(benchmark::kMicrosecond);

void BM_AnimatorUpdateOf50Figures(benchmark::State& state) {
    FigureContent content;
    if (!content.load.succeeded() || !content.controller.succeeded()) {
        state.SkipWithError("the figure content did not load");
        return;
    }
    std::vector<Animator*> animators;
    for (int i = 0; i < 50; ++i) {
        GameObject* figure = Instantiate(content.load.result()->prefab);
        auto* animator = figure->GetComponentInChildren<Animator>();
        animator->setRuntimeAnimatorController(content.controller.shared());
        animators.push_back(animator);
    }
    // Each figure starts its next move whenever it stands again, as the idle cycle has it, so that the
    // frames measured mix standing, moving and blending figures.
    std::vector<std::string> moves;
    for (std::size_t i = 0; i < animators.size(); ++i) {
        moves.push_back("BASIC" + std::to_string(1 + i % 8));
        animators[i]->advance(0.05f * static_cast<float>(i));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < animators.size(); ++i) {
            Animator* animator = animators[i];
            if (!animator->IsInTransition(0) && animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"))
                animator->SetTrigger(moves[i]);
            animator->advance(1.0f / 30);
        }
    }
    state.counters["figures"] = 50;
}
BENCHMARK(BM_AnimatorUpdateOf50Figures)->Unit(benchmark::kMicrosecond);

} // namespace
