#pragma once

#include "platform/vision/SyntheticScene.h"
#include "platform/vision/TargetTracker.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {

// A tracker that knows where the tiles are: it reads each frame's poses from the synthetic scene the frame
// came from (the frame's `index` is its index in the scene), so they are exact. What the app does with
// poses (distances between tiles, figures standing on them) is tested with it, free of the image
// tracker's error. A tile is seen while any part of its face shows in the picture, found on the first
// such frame and lost on the first frame it does not show; nothing runs off the calling thread.
class ExactPoseTracker final : public TargetTracker {
public:
    explicit ExactPoseTracker(std::shared_ptr<const SyntheticScene> scene);

    bool isInitialized() const override { return initialized_; }
    // Ready at once: the next deliver() raises `started`.
    void initialize() override { initialized_ = true; }
    // Keeps the newest frame for the next deliver(), as the image tracker keeps the newest waiting one.
    void submitFrame(const CameraFrame& frame) override { pending_ = frame; }
    void deliver() override;
    PixelFormat frameFormat() const override { return PixelFormat::Rgb8; }
    double recommendedFrameRate() const override { return scene_->frameRate(); }

private:
    TrackingResult track(const CameraFrame& frame);

    std::shared_ptr<const SyntheticScene> scene_;
    bool initialized_ = false;
    bool startedRaised_ = false;
    std::optional<CameraFrame> pending_;
    std::vector<std::string> found_; // in the order they were found
};

} // namespace tromo::platform
