#include "platform/vision/SyntheticCameraSource.h"

#include "tests/platform/vision/ScenarioDir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace tromo::platform::test {
namespace {

using nlohmann::json;

class SyntheticCameraSourceTest : public ::testing::Test {
protected:
    // A tile sliding across the picture with noise, so that every frame differs from the others.
    std::string scenario(double frameRate, int frameCount) {
        const json s = {
            {"width", 160},
            {"height", 120},
            {"frameRate", frameRate},
            {"frameCount", frameCount},
            {"tiles",
             json::array({{{"picture", dir.writeTile("t", 24, 32, {200, 40, 40}, {40, 200, 40})},
                           {"width", 1},
                           {"poses", json::array({{{"frame", 0}, {"position", {-1, 0, 4}}},
                                                  {{"frame", frameCount - 1}, {"position", {1, 0, 4}}}})}}})},
            {"effects", json::array({{{"type", "noise"}, {"sigma", 3}}})}};
        return dir.write("s.json", s);
    }

    static std::unique_ptr<SyntheticCameraSource> open(const std::string& path, SyntheticPacing pacing) {
        auto source = SyntheticCameraSource::open(path, pacing);
        EXPECT_TRUE(source.ok());
        return source.ok() ? std::move(source).value() : nullptr;
    }

    ScenarioDir dir;
};

TEST_F(SyntheticCameraSourceTest, SteppedPacingGivesEveryFrameOfTheSceneInOrderThenEnds) {
    auto source = open(scenario(30, 5), SyntheticPacing::Stepped);
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->takeNewestFrame()); // nothing before start
    EXPECT_EQ(source->start(), CameraStatus::Running);
    for (int i = 0; i < 5; ++i) {
        const auto frame = source->takeNewestFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->index, i);
        EXPECT_EQ(*frame->pixels, *source->scene().render(i).frame.pixels);
    }
    EXPECT_FALSE(source->takeNewestFrame());
    EXPECT_EQ(source->status(), CameraStatus::Ended);
    EXPECT_NE(source->statusText().find("after frame 5 of 5"), std::string::npos) << source->statusText();

    source->start(); // plays again from the first frame
    EXPECT_EQ(source->takeNewestFrame()->index, 0);
}

TEST_F(SyntheticCameraSourceTest, RealTimePacingDeliversNewestFramesOfTheSceneAndEnds) {
    auto source = open(scenario(100, 30), SyntheticPacing::RealTime);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->start(), CameraStatus::Running);
    std::vector<CameraFrame> taken;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source->status() == CameraStatus::Running && std::chrono::steady_clock::now() < giveUp) {
        if (auto frame = source->takeNewestFrame())
            taken.push_back(*frame);
        // Slower than the scene: the source must drop what was not taken rather than queue it.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_EQ(source->status(), CameraStatus::Ended);
    if (auto last = source->takeNewestFrame())
        taken.push_back(*last);
    ASSERT_GE(taken.size(), 2u);
    EXPECT_LT(taken.size(), 30u);
    EXPECT_EQ(taken.back().index, 29);
    for (std::size_t i = 1; i < taken.size(); ++i)
        EXPECT_GT(taken[i].index, taken[i - 1].index);
    const CameraFrame& some = taken[taken.size() / 2];
    EXPECT_EQ(*some.pixels, *source->scene().render(static_cast<int>(some.index)).frame.pixels);
    EXPECT_DOUBLE_EQ(some.timestamp, some.index / 100.0);
}

TEST_F(SyntheticCameraSourceTest, StopEndsPlayingAndABadScenarioIsAnError) {
    auto source = openSyntheticCameraSource(scenario(30, 10000));
    ASSERT_TRUE(source.ok());
    EXPECT_EQ(source.value()->start(), CameraStatus::Running);
    source.value()->stop();
    EXPECT_EQ(source.value()->status(), CameraStatus::Ended);

    const auto missing = openSyntheticCameraSource((dir.path() / "missing.json").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, Error::Kind::NotFound);
}

} // namespace
} // namespace tromo::platform::test
