// Frames per second of the image-target tracker at 640 x 480 against the plain baseline (ORB on every
// frame, brute-force matching per target, RANSAC and a pose per target), with 1, 4 and 8 tiles of a
// 12-target dataset in view, the same with a 1,000-target dataset, and how long a dataset takes to load.
// Everything runs on one thread. Each tracker benchmark also reports, from one pass over the sequence, the
// share of tile-frames found and of poses within 5 % of the tile's width and 2 degrees.

#include "platform/vision/BaselineTracker.h"
#include "platform/vision/FrameTracker.h"
#include "tests/platform/vision/TrackerScenes.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>

using namespace tromo;
using namespace tromo::platform;

namespace {

const TargetDataset& contentDataset() {
    static const auto loaded = TargetDataset::load(TROMO_CONTENT_DIR "/TrackerDatasets/TromoHVL");
    return loaded.value();
}

// The tile's width in the content dataset's units: the truth, the made-up dataset and the tolerance of the
// scores use it, so that every pose compares in one unit.
double tileWidth() { return contentDataset().targets.front().width; }

const tools::TileViews& views() {
    static const auto loaded = tools::TileViews::load(TROMO_CONTENT_DIR "/pictures/front", tileWidth());
    return *loaded.value();
}

// The tiles stay in view the whole time: the figures are for N tiles followed at once.
const std::vector<SyntheticFrame>& sequence(int tiles) {
    static std::map<int, std::vector<SyntheticFrame>> made;
    auto& frames = made[tiles];
    if (frames.empty()) {
        testing::SceneScript script;
        script.tiles = tiles;
        script.frames = 90;
        script.emptyEnds = false;
        script.coverAndLeave = false;
        frames = testing::renderScript(views(), script);
    }
    return frames;
}

// The 12 tile fronts and 988 made-up designs, saved once under the temporary folder.
const std::string& thousandTargets() {
    static const std::string base = [] {
        const auto dir = std::filesystem::temp_directory_path() / "tromo-bench-1000";
        std::filesystem::remove_all(dir);
        tools::TileViews::writeMadeUpDesigns((dir / "pictures").string(), 988);
        for (const auto& entry : std::filesystem::directory_iterator(TROMO_CONTENT_DIR "/pictures/front"))
            std::filesystem::copy_file(entry.path(), dir / "pictures" / entry.path().filename());
        auto built = buildTargetDataset((dir / "pictures").string(), "Thousand", tileWidth());
        const std::string path = (dir / "Thousand").string();
        built.value().save(path);
        return path;
    }();
    return base;
}

const TargetDataset& thousandDataset() {
    static const auto loaded = TargetDataset::load(thousandTargets());
    return loaded.value();
}

// Frames in the order 0, 1, ..., last, last - 1, ..., 1, 0, 1, ...: the tiles never jump.
std::size_t pingPong(std::size_t step, std::size_t count) {
    const std::size_t period = 2 * (count - 1);
    const std::size_t at = step % period;
    return at < count ? at : period - at;
}

template <class Track>
void reportAccuracy(benchmark::State& state, const std::vector<SyntheticFrame>& frames, Track track) {
    std::vector<TrackingResult> results;
    for (const auto& f : frames)
        results.push_back(track(f.frame));
    const testing::SceneScore score = testing::scoreOf(frames, results, tileWidth());
    state.counters["found"] = score.foundShare();
    state.counters["goodPoses"] = score.goodPoseShare();
}

void runTracker(benchmark::State& state, const TargetDataset& dataset) {
    setVisionThreads(1);
    const auto& frames = sequence(static_cast<int>(state.range(0)));
    {
        auto fresh = FrameTracker::create({dataset});
        fresh.value()->setIntrinsics(testing::sceneCamera());
        reportAccuracy(state, frames, [&](const CameraFrame& f) { return fresh.value()->track(f); });
    }
    auto tracker = FrameTracker::create({dataset});
    tracker.value()->setIntrinsics(testing::sceneCamera());
    std::size_t step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.value()->track(frames[pingPong(step++, frames.size())].frame));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Tracker12Targets(benchmark::State& state) {
    runTracker(state, contentDataset());
}

void BM_Tracker1000Targets(benchmark::State& state) {
    runTracker(state, thousandDataset());
}

void BM_Baseline12Targets(benchmark::State& state) {
    setVisionThreads(1);
    const auto& frames = sequence(static_cast<int>(state.range(0)));
    auto baseline = BaselineTracker::create({contentDataset()});
    baseline.value()->setIntrinsics(testing::sceneCamera());
    reportAccuracy(state, frames, [&](const CameraFrame& f) {
        TrackingResult r;
        r.frame = f;
        r.seen = baseline.value()->track(f);
        return r;
    });
    std::size_t step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline.value()->track(frames[pingPong(step++, frames.size())].frame));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Reading and checking both files and building the matching index: what initialize() waits for.
void BM_LoadDataset(benchmark::State& state) {
    setVisionThreads(1);
    const std::string path =
        state.range(0) == 12 ? TROMO_CONTENT_DIR "/TrackerDatasets/TromoHVL" : thousandTargets();
    for (auto _ : state) {
        auto dataset = TargetDataset::load(path);
        auto tracker = FrameTracker::create({dataset.value()});
        benchmark::DoNotOptimize(tracker.value()->targetCount());
    }
}

} // namespace

BENCHMARK(BM_Baseline12Targets)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tracker12Targets)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tracker1000Targets)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataset)->Arg(12)->Arg(1000)->Unit(benchmark::kMillisecond);
