/*
 * Plays small scenario files through the synthetic camera source and compares its frames, byte for
 * byte, with those the scene renders directly. An opened camera holds both the source and its
 * scene, so the expected picture can be rendered from a frame's index. The clocked test moves the
 * time by hand and knows which frame is due; the real-time test polls until the source stops
 * running. Scenarios that cannot be loaded are refused on opening.
 */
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
        // The pose keys stand at the first and last frame: with 6 frames the tile goes from x = -1
        // at frame 0 to x = 1 at frame 5. A frameCount of 1 would put both keys on frame 0.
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

    // A failed open is recorded and returns an empty camera, so tests must check its source before
    // going on.
    static SyntheticCamera open(const std::string& path, CameraOptions options) {
        auto camera = openSyntheticCamera(path, std::move(options));
        EXPECT_TRUE(camera.ok()) << (camera.ok() ? "" : camera.error().describe());
        return camera.ok() ? std::move(camera).value() : SyntheticCamera{};
    }

    ScenarioDir dir;
    double now = 0; // the clock of clocked pacing, moved by hand
};

TEST_F(SyntheticCameraSourceTest, ClockedPacingGivesTheSceneFramesTheClockMakesDueThenEnds) {
    SyntheticCamera camera = open(scenario(10, 6), {FramePacing::Clocked, [this] { return now; }});
    ASSERT_TRUE(camera.source);
    EXPECT_FALSE(camera.source->takeNewestFrame()); // nothing before start
    ASSERT_EQ(camera.source->start(), CameraStatus::Running);
    // A failed ASSERT_TRUE leaves only this lambda, and the test goes on with its next step.
    const auto expectFrame = [&](long index) {
        const auto frame = camera.source->takeNewestFrame();
        ASSERT_TRUE(frame) << "frame " << index;
        EXPECT_EQ(frame->index, index);
        EXPECT_DOUBLE_EQ(frame->timestamp, index / 10.0);
        // The noise is part of the pixels, so this also needs render() to give the same noise each
        // time for the same index.
        EXPECT_EQ(*frame->pixels, *camera.scene->render(static_cast<int>(index)).frame.pixels);
    };
    expectFrame(0);
    EXPECT_FALSE(camera.source->takeNewestFrame()) << "nothing new is due yet";
    now = 0.1;
    expectFrame(1);
    now = 0.4; // frames 2 and 3 were never taken: the newest due one comes, the others are dropped
    expectFrame(4);
    now = 10;
    // By the clock frame 100 would be due, but the scene stops at 5. A late take still gets that
    // last frame, once.
    expectFrame(5);
    EXPECT_FALSE(camera.source->takeNewestFrame());
    EXPECT_EQ(camera.source->status(), CameraStatus::Ended);
    EXPECT_EQ(camera.source->statusText(), "the synthetic scene s.json has ended after 6 frames");

    now = 20; // a new start plays the scene again from its first frame
    ASSERT_EQ(camera.source->start(), CameraStatus::Running);
    // The timestamp is expected to be 0, not 20, because it counts from the new start.
    expectFrame(0);
}

TEST_F(SyntheticCameraSourceTest, RealTimePacingDeliversNewestFramesOfTheSceneAndEnds) {
    SyntheticCamera camera = open(scenario(100, 30), {FramePacing::RealTime, {}});
    ASSERT_TRUE(camera.source);
    ASSERT_EQ(camera.source->start(), CameraStatus::Running);
    std::vector<CameraFrame> taken;
    // The scene lasts 0.3 s, so this limit matters only if the source never ends.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (camera.source->status() == CameraStatus::Running && std::chrono::steady_clock::now() < giveUp) {
        if (auto frame = camera.source->takeNewestFrame())
            taken.push_back(*frame);
        // Slower than the scene: the source must drop what was not taken rather than queue it.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_EQ(camera.source->status(), CameraStatus::Ended);
    ASSERT_GE(taken.size(), 2u);
    // The scene makes a frame every 10 ms and the loop takes one every 25 ms at best, about 12 of
    // the 30.
    EXPECT_LT(taken.size(), 30u);
    // The loop takes nothing more once the status leaves Running, so the source must put off its
    // end until frame 29 has been taken.
    EXPECT_EQ(taken.back().index, 29);
    for (std::size_t i = 1; i < taken.size(); ++i)
        EXPECT_GT(taken[i].index, taken[i - 1].index);
    const CameraFrame& some = taken[taken.size() / 2];
    EXPECT_EQ(*some.pixels, *camera.scene->render(static_cast<int>(some.index)).frame.pixels);
}

TEST_F(SyntheticCameraSourceTest, ABadScenarioIsAnErrorBeforeAnySourceExists) {
    const auto missing = openSyntheticCameraSource((dir.path() / "missing.json").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, Error::Kind::NotFound);
    // This file exists and is refused for its content, so the kind of error differs from that of a
    // missing one.
    const auto broken = openSyntheticCameraSource(dir.write("broken.json", "{\"frameCount\": -3}"));
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().kind, Error::Kind::BadData);
}

} // namespace
} // namespace tromo::platform::test
