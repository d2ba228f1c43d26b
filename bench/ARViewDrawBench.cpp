// One frame of the real AR view drawn by the desktop front end offscreen at 1080 x 1920: eight tiles
// tracked (exact poses of a synthetic camera, so the tracker's work is left out), their figures with level
// texts and badges standing on the camera picture, the overlay on top, and the frame read back so the
// renderer has finished it. The renderer is the window's own (OpenGL on Mesa's software rasteriser here).

#include "app/SceneMgr.h"
#include "ar/ARViewLoader.h"
#include "bench/ARViewBenchScene.h"
#include "data/PlayerPrefConstants.h"
#include "platform/store/Preferences.h"
#include "tests/support/OffscreenDesktopApp.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace tromo;
using namespace tromo::platform;

void BM_ARViewFrameDrawnOffscreen(benchmark::State& state) {
    testing::OffscreenDesktopApp app(
        "bench-ar-drawn", "synthetic:" TROMO_SOURCE_DIR "/tests/ar/scenarios/eight-tiles-still.json",
        AppOptions::Tracker::ExactPoses);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(app.window->renderer(), &info);
    app.host->preferences().setInt(PlayerPrefConstants::AR_TUTORIAL, 1);
    if (!app.launchPastIntro()) {
        state.SkipWithError("the app did not reach Login");
        return;
    }
    SceneMgr::instance->PushARViewer(std::nullopt);
    // Every design printed at several levels asks which; the lowest offered is taken.
    app.framesUntil(
        [&] {
            bench::answerLevelQuestions();
            return !app.host->engine().FindObjectOfType<ARViewLoader>() && bench::tilesWithFigures() == 8;
        },
        1800);
    if (bench::tilesWithFigures() != 8) {
        state.SkipWithError(
            ("only " + std::to_string(bench::tilesWithFigures()) + " tiles have figures").c_str());
        return;
    }
    app.frames(60); // past the figures' appearance and into their idle cycles
    Uint32 corner = 0;
    const SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        app.frames(1);
        SDL_RenderReadPixels(app.window->renderer(), &one, SDL_PIXELFORMAT_RGBA32, &corner, 4);
        benchmark::DoNotOptimize(corner);
    }
    state.SetLabel(info.name ? info.name : "");
    state.counters["figures"] = bench::tilesWithFigures();
    state.counters["solids"] = app.renderer->scene().lastFrame().solids;
    state.counters["triangles"] = app.renderer->scene().lastFrame().triangles;
}
BENCHMARK(BM_ARViewFrameDrawnOffscreen)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
