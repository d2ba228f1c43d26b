/*
 * Runs the tracker over rendered frame sequences whose true poses are known and holds its score
 * against fixed accuracy bars. One suite renders a script with 1, 4 or 8 tiles from the front
 * pictures; the other plays scenario files through the synthetic scene renderer. Both load the
 * same dataset, give the tracker the camera's intrinsics before the first frame, track the frames
 * in order and pass frames and results to scoreOf().
 */
#include "platform/vision/FrameTracker.h"
#include "tests/platform/vision/TrackerScenes.h"

#include <gtest/gtest.h>

namespace tromo::platform {
namespace {

using testing::SceneScript;

// The number of tiles the script puts in view.
struct AccuracyCase {
    int tiles;
};

class TrackerAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(TrackerAccuracy, FindsFollowsAndLosesTilesWithinTheBars) {
    auto dataset = TargetDataset::load(TROMO_CONTENT_DIR "/TrackerDatasets/TromoHVL");
    ASSERT_TRUE(dataset.ok()) << dataset.error().describe();
    ASSERT_EQ(dataset.value().targets.size(), 12u);
    // Truth in the dataset's own units, as the tracker gives its poses.
    const double tileWidth = dataset.value().targets.front().width;
    // The views are made at the dataset's tile width, so true and tracked distances share one
    // scale.
    auto views = tools::TileViews::load(TROMO_CONTENT_DIR "/pictures/front", tileWidth);
    ASSERT_TRUE(views.ok()) << views.error().describe();
    auto tracker = FrameTracker::create({dataset.value()});
    ASSERT_TRUE(tracker.ok());
    // Must match the camera that rendered the frames, since a different focal length would skew
    // the depth of the poses.
    tracker.value()->setIntrinsics(testing::sceneCamera());

    SceneScript script;
    script.tiles = GetParam().tiles;
    const auto frames = testing::renderScript(*views.value(), script);
    std::vector<TrackingResult> results;
    // One result per frame, in the same order, so that a result can be matched with its frame's
    // truth by position.
    for (const auto& f : frames)
        results.push_back(tracker.value()->track(f.frame));
    const testing::SceneScore score = testing::scoreOf(frames, results, tileWidth);

    EXPECT_EQ(score.lateFinds, 0);
    // Keeps the shares below from resting on a handful of frames: 1 tile needs more than 25
    // sightings, 8 tiles more than 200.
    EXPECT_GT(score.targetFrames, 25 * script.tiles);
    EXPECT_GE(score.foundShare(), 0.99) << score.foundFrames << " of " << score.targetFrames;
    EXPECT_GE(score.goodPoseShare(), 0.95) << score.goodPoses << " of " << score.poses;
    EXPECT_EQ(score.emptyFrameReports, 0);
    EXPECT_EQ(score.strayReports, 0);
    EXPECT_EQ(score.lateLosses, 0);
    // The leaving tile was lost once and found again.
    int losses = 0;
    // One frame can report several lost targets, so the entries are summed, not the frames.
    for (const auto& r : results)
        losses += static_cast<int>(r.lost.size());
    EXPECT_GE(losses, 1);
}

// The same bars on the scripted scenes of the synthetic camera: its own renderer, lighting changes, blur,
// loose covers and a table of tiles that slides in, tilts, partly leaves and goes.
class TrackerOnScenarios : public ::testing::TestWithParam<const char*> {};

TEST_P(TrackerOnScenarios, FindsFollowsAndLosesTilesWithinTheBars) {
    auto scene = SyntheticScene::load(std::string(TROMO_SCENARIO_DIR "/") + GetParam());
    ASSERT_TRUE(scene.ok()) << scene.error().describe();
    auto dataset = TargetDataset::load(TROMO_CONTENT_DIR "/TrackerDatasets/TromoHVL");
    ASSERT_TRUE(dataset.ok()) << dataset.error().describe();
    auto tracker = FrameTracker::create({dataset.value()});
    ASSERT_TRUE(tracker.ok());
    // Taken from the scene itself, because a scenario may set its own intrinsics.
    tracker.value()->setIntrinsics(scene.value()->intrinsics());

    std::vector<SyntheticFrame> frames;
    std::vector<TrackingResult> results;
    for (int i = 0; i < scene.value()->frameCount(); ++i) {
        frames.push_back(scene.value()->render(i));
        // Tracks each frame as soon as it is rendered and keeps both, since the score needs the
        // truth as well as the results.
        results.push_back(tracker.value()->track(frames.back().frame));
    }
    const testing::SceneScore score = testing::scoreOf(frames, results, dataset.value().targets.front().width);
    EXPECT_EQ(score.lateFinds, 0);
    // A fixed floor, whatever the number of tiles in the scenario.
    EXPECT_GT(score.targetFrames, 20);
    EXPECT_GE(score.foundShare(), 0.99) << score.foundFrames << " of " << score.targetFrames;
    EXPECT_GE(score.goodPoseShare(), 0.95) << score.goodPoses << " of " << score.poses;
    EXPECT_EQ(score.emptyFrameReports, 0);
    EXPECT_EQ(score.strayReports, 0);
    EXPECT_EQ(score.lateLosses, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TrackerOnScenarios,
                         ::testing::Values("one-tile.json", "four-tiles.json", "eight-tiles.json"),
                         [](const auto& which) {
                             // Test names may not contain dots or hyphens, so "four-tiles.json"
                             // loses its extension and then its hyphen and becomes "fourtiles".
                             std::string name = which.param;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

// The tests are named by tile count, such as "4Tiles".
INSTANTIATE_TEST_SUITE_P(InView, TrackerAccuracy,
                         ::testing::Values(AccuracyCase{1}, AccuracyCase{4}, AccuracyCase{8}),
                         [](const auto& which) { return std::to_string(which.param.tiles) + "Tiles"; });

} // namespace
} // namespace tromo::platform
