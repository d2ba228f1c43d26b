#pragma once

#include "platform/vision/TargetTracker.h"

#include <optional>

namespace tromo {

using platform::TargetTracker;

// A tracker that never sees a target: ready from the frame after initialize() is called, as a tracker
// that loads its datasets would be, and reporting every frame it is given with nothing in it. It stands in
// for the image-target tracker where no camera work is wanted (content tests, the headless app).
class SimpleTargetTracker final : public TargetTracker {
public:
    bool isInitialized() const override;
    void initialize() override;
    void submitFrame(const platform::CameraFrame& frame) override;
    void deliver() override;
    platform::PixelFormat frameFormat() const override { return platform::PixelFormat::Rgb8; }
    double recommendedFrameRate() const override { return 30; }

private:
    long readyFrame_ = -1;
    bool startedRaised_ = false;
    std::optional<platform::CameraFrame> pending_;
};

} // namespace tromo
