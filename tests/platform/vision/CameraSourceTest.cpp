/*
 * Checks how camera sources opened by name hand out frames: which frame is due follows from the
 * time since start(), and a take gives only the newest due one. Most tests write their media into
 * a ScratchFolder and move a TestClock by hand, so the due frame can be worked out exactly; one
 * runs in real time and polls instead. The gray level painted into a picture tells which one a
 * frame came from. Failures show at two stages, since some names are refused on opening while
 * others open and fail in start().
 */
#include "platform/vision/CameraSources.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <thread>
#include <unistd.h>

using namespace tromo::platform;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed afterwards.
struct ScratchFolder {
    // The process id keeps parallel runs apart and the test name keeps the tests of one run apart.
    // GoogleTest has no current test outside a running one, so this may be created only while a
    // test runs.
    fs::path path =
        fs::temp_directory_path() / ("tromo-camera-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears first, in case an earlier run that was cut short left a folder of the same name.
    ScratchFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }
};

// All three channels are equal, so the BGR that OpenCV writes and the RGB that a frame carries
// hold the same bytes.
void writePicture(const fs::path& file, int level) {
    cv::imwrite(file.string(), cv::Mat(48, 64, CV_8UC3, cv::Scalar(level, level, level)));
}

// The gray level a test picture was written with.
int levelOf(const CameraFrame& frame) {
    return (*frame.pixels)[0];
}

// A clock the test moves by hand.
struct TestClock {
    double now = 0;
    // The function returned here points back at this clock, so the clock must outlive the source.
    // The tests declare the clock first, which destroys the source before it.
    CameraOptions options(FramePacing pacing = FramePacing::Clocked) {
        return {pacing, [this] { return now; }};
    }
};

// A failed open is recorded as a test failure and returns null, so callers must check the source
// before using it.
std::unique_ptr<CameraSource> open(const std::string& name, CameraOptions options) {
    auto opened = openCameraSource(name, std::move(options));
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().describe());
    return opened.ok() ? std::move(opened).value() : nullptr;
}

} // namespace

TEST(CameraSource, AFolderGivesItsPicturesInNameOrderEachWhenTheClockSaysItIsDue) {
    ScratchFolder folder;
    // Written out of name order, so that a source listing files in the order of their creation
    // would fail.
    writePicture(folder.path / "frame-b.png", 20);
    writePicture(folder.path / "frame-a.png", 10);
    writePicture(folder.path / "frame-d.png", 40);
    writePicture(folder.path / "frame-c.png", 30);
    std::ofstream(folder.path / "notes.txt") << "not a picture";
    TestClock clock;
    clock.now = 100; // frames count from start(), not from the clock's zero
    auto source = open(folder.path.string(), clock.options());
    ASSERT_TRUE(source);
    ASSERT_EQ(source->start(), CameraStatus::Running);

    auto first = source->takeNewestFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(levelOf(*first), 10);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(first->timestamp, 0);
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 48);
    EXPECT_EQ(first->format, PixelFormat::Rgb8);
    EXPECT_FALSE(source->takeNewestFrame()) << "nothing new is due yet";

    // Steps of 1/30 s added up in float, as the engine's clock does.
    float engineTime = 100;
    // Near 100 a float moves in steps of about 0.0000076, and this sum rounds to about
    // 100.0333328, just short of 100 + 1/30. Frame 1 must count as due all the same, so a strict
    // comparison in the source would fail here.
    engineTime += 1.0f / 30;
    clock.now = engineTime;
    auto second = source->takeNewestFrame();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->index, 1);
    EXPECT_EQ(levelOf(*second), 20);

    clock.now = 100 + 3.0 / 30; // frame 2 was due too, but only the newest is handed over
    auto fourth = source->takeNewestFrame();
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->index, 3);
    EXPECT_EQ(levelOf(*fourth), 40);
    EXPECT_DOUBLE_EQ(fourth->timestamp, 0.1);

    clock.now = 200;
    // The last frame has already been taken, so this take finds nothing and the source reports its
    // end.
    EXPECT_FALSE(source->takeNewestFrame());
    EXPECT_EQ(source->status(), CameraStatus::Ended);
    EXPECT_EQ(source->statusText(), "the last frame of " + folder.path.string() + " was shown");

    // Started again, it starts over; a clock far past the end gives the last frame, once.
    ASSERT_EQ(source->start(), CameraStatus::Running);
    // The new start takes the clock's 200 as its zero, so frame 0 is due at once.
    EXPECT_EQ(levelOf(*source->takeNewestFrame()), 10);
    clock.now = 1000;
    auto last = source->takeNewestFrame();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->index, 3);
    EXPECT_FALSE(source->takeNewestFrame());
    EXPECT_EQ(source->status(), CameraStatus::Ended);
}

TEST(CameraSource, AVideoPlaysAtItsOwnFrameRateUntilItEnds) {
    ScratchFolder folder;
    const std::string file = (folder.path / "clip.avi").string();
    {
        // The enclosing block destroys the writer, which completes the file before the source
        // opens it.
        cv::VideoWriter writer(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, {64, 48});
        ASSERT_TRUE(writer.isOpened());
        for (int level : {40, 80, 120, 160, 200})
            writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar(level, level, level)));
    }
    TestClock clock;
    auto source = open(file, clock.options());
    ASSERT_TRUE(source);
    ASSERT_EQ(source->start(), CameraStatus::Running);
    auto first = source->takeNewestFrame();
    ASSERT_TRUE(first);
    EXPECT_NEAR(levelOf(*first), 40, 6); // the pictures went through JPEG
    clock.now = 0.25;
    auto third = source->takeNewestFrame();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->index, 2);
    // At 10 frames a second, 0.25 s makes frame 2 the newest due one. Its timestamp is its own due
    // time, 2 / 10, and not the moment it was taken.
    EXPECT_DOUBLE_EQ(third->timestamp, 0.2);
    EXPECT_NEAR(levelOf(*third), 120, 6);
    // The clock is far past all five frames, yet the last one still comes once before the end is
    // reported.
    clock.now = 60;
    auto last = source->takeNewestFrame();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->index, 4);
    EXPECT_NEAR(levelOf(*last), 200, 6);
    EXPECT_FALSE(source->takeNewestFrame());
    EXPECT_EQ(source->status(), CameraStatus::Ended);
}

TEST(CameraSource, APictureIsACameraHeldStillOverIt) {
    ScratchFolder folder;
    writePicture(folder.path / "still.png", 77);
    TestClock clock;
    auto source = open((folder.path / "still.png").string(), clock.options());
    ASSERT_TRUE(source);
    ASSERT_EQ(source->start(), CameraStatus::Running);
    auto first = source->takeNewestFrame();
    clock.now = 100;
    auto later = source->takeNewestFrame();
    ASSERT_TRUE(first && later);
    EXPECT_EQ(levelOf(*first), 77);
    // 100 s at 30 frames a second makes frame 3000 the newest due one. A single picture has no
    // last frame, so the source goes on running however far the clock moves.
    EXPECT_EQ(later->index, 3000);
    // Compares the handles, not the bytes behind them.
    EXPECT_EQ(later->pixels, first->pixels) << "one picture, shared by every frame";
    EXPECT_EQ(source->status(), CameraStatus::Running);
    source->stop();
    EXPECT_FALSE(source->takeNewestFrame());
    EXPECT_EQ(source->status(), CameraStatus::Ended);
}

TEST(CameraSource, InRealTimeTheNewestFrameIsTakenAndOlderOnesAreDropped) {
    ScratchFolder folder;
    writePicture(folder.path / "still.png", 5);
    // Real-time pacing is given no clock function, so the test has to sleep and poll.
    auto source = open((folder.path / "still.png").string(), {FramePacing::RealTime, {}});
    ASSERT_TRUE(source);
    ASSERT_EQ(source->start(), CameraStatus::Running);
    std::optional<CameraFrame> first;
    for (int i = 0; i < 300 && !first; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        first = source->takeNewestFrame();
    }
    ASSERT_TRUE(first) << "a frame arrives within three seconds";
    // About six frames come in this time; one take gives the newest of them, and nothing is queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto newest = source->takeNewestFrame();
    ASSERT_TRUE(newest);
    // A queue would hand over first->index + 1 here; a larger step shows that the frames between
    // were dropped.
    EXPECT_GT(newest->index, first->index + 1);
    // Whether another frame arrives between the two takes is a matter of timing, so getting none
    // is fine too.
    if (auto next = source->takeNewestFrame()) {
        EXPECT_EQ(next->index, newest->index + 1) << "only a frame grabbed since the last take";
    }
}

TEST(CameraSource, SyntheticNamesAScenarioPlayedByTheSameClock) {
    TestClock clock;
    auto source =
        open("synthetic:" + std::string(TROMO_VISION_TEST_DIR) + "/scenarios/one-tile.json", clock.options());
    ASSERT_TRUE(source);
    ASSERT_EQ(source->start(), CameraStatus::Running);
    clock.now = 0.5;
    auto frame = source->takeNewestFrame();
    ASSERT_TRUE(frame);
    // Half a second gives index 15, so this scenario plays at 30 frames a second.
    EXPECT_EQ(frame->index, 15);
    EXPECT_EQ(frame->width, 640);
    EXPECT_EQ(frame->height, 480);

    // A missing or unreadable scenario is refused on opening, unlike an empty folder or a broken
    // video, which fail only in start().
    auto unnamed = openCameraSource("synthetic:");
    ASSERT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.error().message, "synthetic: names no scenario file");
    EXPECT_FALSE(openCameraSource("synthetic:/no/such/scenario.json").ok());
}

TEST(CameraSource, WhatCannotBeOpenedIsSaid) {
    ScratchFolder folder;
    auto missing = openCameraSource((folder.path / "nothing-here.png").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, Error::Kind::NotFound);

    const fs::path empty = folder.path / "empty";
    fs::create_directories(empty);
    std::ofstream(empty / "readme.txt") << "no pictures";
    // The folder exists, so opening succeeds; that it holds no pictures comes out when the source
    // starts.
    auto folderSource = open(empty.string(), {});
    ASSERT_TRUE(folderSource);
    EXPECT_EQ(folderSource->start(), CameraStatus::Failed);
    EXPECT_EQ(folderSource->statusText(), "no pictures in " + empty.string());
    // A source that failed to start can still be asked for a frame and gives none.
    EXPECT_FALSE(folderSource->takeNewestFrame());

    const fs::path broken = folder.path / "broken.mp4";
    std::ofstream(broken) << "not a video";
    // Opening does not notice the bad content of the file, so the null check passes and the
    // failure is expected from start().
    auto video = open(broken.string(), {});
    ASSERT_TRUE(video);
    EXPECT_EQ(video->start(), CameraStatus::Failed);
    EXPECT_EQ(video->statusText(), "cannot read the video " + broken.string());
}
