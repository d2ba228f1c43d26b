/*
 * Runs the tracker and its worker against rendered scenes and a dataset on disk. Work goes in
 * through initialize() and submitFrame(), and events are raised while the test calls deliver(), on
 * the test's own thread. Each wait is therefore a deliverUntil() loop, which keeps delivering
 * until the state it watches has changed. Between them the tests cover the order of events, the
 * dropping of frames under load and a failed start.
 */
#include "platform/vision/ImageTargetTracker.h"

#include "tests/platform/vision/TrackerScenes.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tromo::platform {
namespace {

const std::string kDataset = TROMO_CONTENT_DIR "/TrackerDatasets/TromoHVL";

// Calls deliver() like the engine does each frame until `done` or five seconds have passed.
template <class Done> bool deliverUntil(ImageTargetTracker& tracker, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is asked before the time limit, so one that already holds succeeds without a
    // deliver(). Callers assert on the result, so a stuck worker fails the test and does not hang
    // it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        tracker.deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ImageTargetTracker, NotifiesOnTheCallingThreadWithTheFrameEachResultBelongsTo) {
    auto views = tools::TileViews::load(TROMO_CONTENT_DIR "/pictures/front");
    ASSERT_TRUE(views.ok());
    testing::SceneScript script;
    script.tiles = 1;
    script.frames = 60; // empty, then the tile, which leaves at frame 40 and is gone by 52
    const auto frames = testing::renderScript(*views.value(), script);

    ImageTargetTracker tracker({kDataset});
    tracker.setIntrinsics(testing::sceneCamera());
    const auto mainThread = std::this_thread::get_id();
    int started = 0;
    std::vector<std::pair<std::string, long>> found, lost;
    std::vector<long> tracked;
    bool offThread = false;
    // Or-ing keeps a single call from another thread on record, whatever later calls do.
    const auto here = [&] { offThread |= std::this_thread::get_id() != mainThread; };
    // The subscriptions are declared after the tracker and the variables their callbacks refer to,
    // so they are destroyed before them.
    Subscription a = tracker.started.subscribe([&] {
        here();
        ++started;
    });
    Subscription b = tracker.targetFound.subscribe([&](const TrackedTarget& t, const CameraFrame& f) {
        here();
        found.emplace_back(t.name, f.index);
    });
    Subscription c = tracker.targetLost.subscribe([&](const std::string& name, const CameraFrame& f) {
        here();
        lost.emplace_back(name, f.index);
    });
    Subscription d = tracker.frameTracked.subscribe([&](const TrackingResult& r) {
        here();
        tracked.push_back(r.frame.index);
    });

    EXPECT_FALSE(tracker.isInitialized());
    tracker.initialize();
    ASSERT_TRUE(deliverUntil(tracker, [&] { return started > 0; }))
        << (tracker.failure() ? tracker.failure()->describe() : "");
    EXPECT_TRUE(tracker.isInitialized());
    for (const auto& f : frames) {
        // Waits for each result before handing over the next frame, so none is replaced while
        // waiting and the count of tracked frames can equal the count submitted.
        tracker.submitFrame(f.frame);
        ASSERT_TRUE(
            deliverUntil(tracker, [&] { return !tracked.empty() && tracked.back() == f.frame.index; }));
    }
    // One more round would bring out a repeated start or a late event before the counts are
    // checked.
    tracker.deliver();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(offThread);
    EXPECT_EQ(tracked.size(), frames.size());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, frames[10].truth.at(0).target);
    EXPECT_EQ(found[0].second, 4); // the first frame that shows it
    ASSERT_EQ(lost.size(), 1u);
    // The tile begins to leave at frame 40 and is gone by 52, so the loss may be reported from 41
    // up to 57, five frames after it has gone.
    EXPECT_GT(lost[0].second, 40);
    EXPECT_LE(lost[0].second, 57);
}

TEST(ImageTargetTracker, AFrameArrivingWhileBusyReplacesTheWaitingOneAndNeverQueues) {
    auto views = tools::TileViews::load(TROMO_CONTENT_DIR "/pictures/front");
    ASSERT_TRUE(views.ok());
    testing::SceneScript script;
    script.tiles = 8;
    script.frames = 30;
    const auto frames = testing::renderScript(*views.value(), script);

    ImageTargetTracker tracker({kDataset});
    std::vector<long> tracked;
    Subscription s =
        tracker.frameTracked.subscribe([&](const TrackingResult& r) { tracked.push_back(r.frame.index); });
    tracker.initialize();
    ASSERT_TRUE(deliverUntil(tracker, [&] { return tracker.isInitialized(); }));
    // Handed over back to back, while the worker is still busy with the first of them.
    for (const auto& f : frames)
        tracker.submitFrame(f.frame);
    // Nothing is submitted after the last frame to replace it, so its result marks the end of the
    // work.
    ASSERT_TRUE(deliverUntil(
        tracker, [&] { return !tracked.empty() && tracked.back() == frames.back().frame.index; }));
    EXPECT_GT(tracker.droppedFrames(), 0);
    // Each submitted frame is either tracked or counted as dropped: with 30 submitted and 4
    // tracked, 26 must have been dropped.
    EXPECT_EQ(static_cast<long>(tracked.size()) + tracker.droppedFrames(), static_cast<long>(frames.size()));
    EXPECT_TRUE(std::is_sorted(tracked.begin(), tracked.end()));
}

TEST(ImageTargetTracker, ADamagedDatasetFailsTheInitialisationWithItsReason) {
    const auto dir = std::filesystem::temp_directory_path() / ("tromo-tracker-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A dataset is a pair of files with one base name, and the tracker is given that path without
    // an extension.
    for (const char* extension : {".xml", ".dat"})
        std::filesystem::copy_file(kDataset + extension, dir / (std::string("Tiles") + extension),
                                   std::filesystem::copy_options::overwrite_existing);
    // Only the .dat file is cut to half; the .xml beside it stays whole.
    std::filesystem::resize_file(dir / "Tiles.dat", std::filesystem::file_size(dir / "Tiles.dat") / 2);

    ImageTargetTracker tracker({(dir / "Tiles").string()});
    int started = 0;
    Subscription s = tracker.started.subscribe([&] { ++started; });
    tracker.initialize();
    ASSERT_TRUE(deliverUntil(tracker, [&] { return tracker.failure().has_value(); }));
    EXPECT_EQ(tracker.failure()->kind, Error::Kind::BadData);
    // Once the failure is known, a further round must not raise the started event.
    tracker.deliver();
    EXPECT_FALSE(tracker.isInitialized());
    EXPECT_EQ(started, 0);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tromo::platform
