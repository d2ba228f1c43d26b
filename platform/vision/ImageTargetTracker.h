#pragma once

#include "platform/vision/FrameTracker.h"
#include "platform/vision/TargetTracker.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tromo::platform {

// The tracker the AR view uses: datasets loaded and frames tracked on a worker thread of its own, results
// handed to the main thread by deliver(). The newest submitted frame is the next one tracked; older
// waiting frames are dropped, so the poses lag a slow frame but the main thread never waits for one.
class ImageTargetTracker final : public TargetTracker {
public:
    // `datasets`: NAME paths without extension (NAME.xml and NAME.dat beside each other).
    explicit ImageTargetTracker(std::vector<std::string> datasets, FrameTracker::Options options = {});
    ~ImageTargetTracker() override;
    ImageTargetTracker(const ImageTargetTracker&) = delete;
    ImageTargetTracker& operator=(const ImageTargetTracker&) = delete;

    bool isInitialized() const override;
    void initialize() override;
    void submitFrame(const CameraFrame& frame) override;
    void deliver() override;
    PixelFormat frameFormat() const override { return PixelFormat::Rgb8; }
    double recommendedFrameRate() const override { return 30; }

    // The camera; without one, the default intrinsics for each frame's size. Takes effect from the next
    // frame.
    void setIntrinsics(const CameraIntrinsics& camera);
    // A dataset missing or damaged.
    std::optional<Error> failure() const override;
    // Frames submitted but replaced by a newer one before the worker took them.
    long droppedFrames() const;

private:
    void run();

    const std::vector<std::string> datasets_;
    const FrameTracker::Options options_;
    std::thread worker_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool loaded_ = false;
    bool startedRaised_ = false;
    std::optional<Error> failure_;
    std::optional<CameraIntrinsics> camera_;
    std::optional<CameraFrame> waiting_;
    std::deque<TrackingResult> finished_;
    long dropped_ = 0;
};

} // namespace tromo::platform
