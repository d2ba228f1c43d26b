// One frame of the AR view with eight tracked tiles and their figures, on one core: the camera picture
// handed to the image tracker and tracked, the tracker's results delivered to the targets and their poses
// set, the contact check of every tracked tile, the figures' animation and the rest of the frame.
//
// The whole process is held to one processor, so the tracker's worker thread and the main thread share
// it: a frame's time is the engine frame plus the tracking of that frame's picture. The camera is a still
// picture of eight tiles lying on a table (frame 0 of tests/ar/scenarios/eight-tiles-still.json, rendered
// once), so no rendering of a synthetic scene is counted.

#include "app/SceneMgr.h"
#include "ar/ARViewLoader.h"
#include "assets/AssetManager.h"
#include "bench/ARViewBenchScene.h"
#include "data/PlayerPrefConstants.h"
#include "platform/engine/GameObject.h"
#include "platform/store/Preferences.h"
#include "platform/vision/SyntheticScene.h"
#include "tests/support/TestApp.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sched.h>
#include <string>
#include <thread>

namespace {

using namespace tromo;
using namespace tromo::platform;

// Frame 0 of the scenario as a picture file, for a camera held still over the tiles.
std::string stillPicture() {
    const auto path = std::filesystem::temp_directory_path() / "tromo-bench-ar-eight-tiles.png";
    auto scene = SyntheticScene::load(TROMO_SOURCE_DIR "/tests/ar/scenarios/eight-tiles-still.json");
    if (!scene.ok())
        return {};
    const SyntheticFrame shot = scene.value()->render(0);
    const cv::Mat rgb(shot.frame.height, shot.frame.width, CV_8UC3,
                      const_cast<std::uint8_t*>(shot.frame.pixels->data()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    cv::imwrite(path.string(), bgr);
    return path.string();
}

void BM_ARViewFrameWithEightTrackedTiles(benchmark::State& state) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof(one), &one);

    const std::string picture = stillPicture();
    if (picture.empty()) {
        state.SkipWithError("the scenario did not load");
        return;
    }
    testing::TestApp::Options options;
    options.offline = true;
    options.launch = false;
    options.camera = picture;
    testing::TestApp app(options);
    app.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    app.preferences().setInt(PlayerPrefConstants::AR_TUTORIAL, 1);
    app.host().launch();
    app.reachHomeOrLogin(60);
    SceneMgr::instance->PushARViewer(std::nullopt);
    app.runUntil([&] { return app.activeSceneName() == "ARView" && !app.find<ARViewLoader>(); }, 30);
    TargetTracker& tracker = AssetManager::instance->tracker();
    long lastTracked = -1;
    Subscription tracked =
        tracker.frameTracked.subscribe([&](const TrackingResult& r) { lastTracked = r.frame.index; });
    // One engine frame, done once the tracker has finished the picture it handed over (a frame without a
    // new picture waits for nothing).
    const auto frame = [&] {
        const long before = lastTracked;
        app.step();
        for (int spins = 0; lastTracked == before && spins < 2000; ++spins) {
            tracker.deliver();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    };
    // Every design printed at several levels asks which; the lowest offered is taken.
    for (int i = 0; i < 900 && bench::tilesWithFigures() < 8; ++i) {
        frame();
        bench::answerLevelQuestions();
    }
    if (bench::tilesWithFigures() != 8) {
        state.SkipWithError(("only " + std::to_string(bench::tilesWithFigures()) +
                             " of the eight tiles tracked with their figures")
                                .c_str());
        return;
    }
    for (int i = 0; i < 90; ++i)
        frame(); // past the figures' appearance and into their idle cycles

    long frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["tracked"] = bench::tilesWithFigures();
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_ARViewFrameWithEightTrackedTiles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
