// The scenario files the tracker's accuracy tests play: each must show what its name promises.

#include "tests/platform/vision/ScenarioDir.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <opencv2/calib3d.hpp>
#include <set>

namespace tromo::platform::test {
namespace {

struct ScenarioFile {
    const char* file;
    std::size_t mostFullyInView; // the largest number of tiles fully in view in one frame
};

// GoogleTest finds this by argument-dependent lookup and prints the file name in its messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const ScenarioFile& scenario, std::ostream* out) {
    *out << scenario.file;
}

class ScenarioFileTest : public ::testing::TestWithParam<ScenarioFile> {};

// The rotation vector becomes a matrix whose element (2, 2) is the cosine between the two axes: a
// turn of 30 degrees about x gives 0.866 and so 30. Rounding can push the cosine just past 1,
// where acos gives NaN, hence the clamp.
double tiltDegrees(const TargetPose& pose) {
    cv::Matx33d r;
    cv::Rodrigues(cv::Vec3d(pose.rotation[0], pose.rotation[1], pose.rotation[2]), r);
    // The angle between the tile's normal and the camera's viewing axis.
    return std::acos(std::clamp(r(2, 2), -1.0, 1.0)) * 180 / 3.14159265358979323846;
}

TEST_P(ScenarioFileTest, ShowsTheTilesMovesAndGapsItPromises) {
    auto scene = loadScene(std::string(TROMO_SCENARIO_DIR) + "/" + GetParam().file);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->width(), 640);
    EXPECT_EQ(scene->height(), 480);
    EXPECT_LE(scene->frameCount(), 120);

    std::set<std::string> pictures;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TROMO_CONTENT_DIR) + "/pictures/front"))
        pictures.insert(entry.path().stem().string());

    std::size_t mostFullyInView = 0;
    int framesWithoutTile = 0, framesPartlyCovered = 0;
    double steepest = 0;
    // Per target: seen, then gone (out of the picture), then seen again.
    std::map<std::string, int> stage;
    for (int i = 0; i < scene->frameCount(); ++i) {
        const SyntheticFrame frame = scene->render(i);
        std::size_t fullyInView = 0;
        bool anyVisible = false;
        std::set<std::string> visible;
        for (const TargetTruth& truth : frame.truth) {
            EXPECT_TRUE(pictures.count(truth.target)) << truth.target;
            steepest = std::max(steepest, tiltDegrees(truth.pose));
            fullyInView += truth.fullyInView ? 1 : 0;
            // The truth may list a tile of which nothing can be seen; such a tile counts as gone.
            if (truth.visibleFraction > 0) {
                anyVisible = true;
                visible.insert(truth.target);
            }
            // Counted per tile, so a frame with two such tiles adds two.
            if (truth.visibleFraction > 0.3 && truth.visibleFraction < 0.95)
                ++framesPartlyCovered;
        }
        mostFullyInView = std::max(mostFullyInView, fullyInView);
        framesWithoutTile += anyVisible ? 0 : 1;
        // The stages are 1 for seen, 2 for gone and 3 for back. A tile visible in frames 0 to 9,
        // absent until 14 and visible again at 15 goes 1, 2, 3. It then stays at 3, so one return
        // is enough. A new target starts from the map's default 0 and becomes 1.
        for (auto& [target, at] : stage)
            if (at == 1 && !visible.count(target))
                at = 2;
        for (const auto& target : visible)
            stage[target] = stage[target] == 2 ? 3 : std::max(stage[target], 1);
    }
    // An exact match: a scenario showing more tiles at once than listed fails as well.
    EXPECT_EQ(mostFullyInView, GetParam().mostFullyInView);
    EXPECT_GE(framesWithoutTile, 5);
    EXPECT_GE(framesPartlyCovered, 5);
    EXPECT_GT(steepest, 30);
    // The small allowance absorbs rounding when a pose is tilted by exactly 40 degrees.
    EXPECT_LE(steepest, 40.0 + 1e-9);
    EXPECT_TRUE(std::any_of(stage.begin(), stage.end(), [](const auto& s) { return s.second == 3; }))
        << "no tile leaves the picture and comes back";
}

INSTANTIATE_TEST_SUITE_P(Files, ScenarioFileTest,
                         ::testing::Values(ScenarioFile{"one-tile.json", 1},
                                           ScenarioFile{"four-tiles.json", 4},
                                           ScenarioFile{"eight-tiles.json", 8}),
                         [](const ::testing::TestParamInfo<ScenarioFile>& param) {
                             // GoogleTest allows no dots or dashes in test names, so
                             // eight-tiles.json becomes eighttiles.
                             std::string name = param.param.file;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

} // namespace
} // namespace tromo::platform::test
