#pragma once

#include "platform/engine/Result.h"
#include "platform/vision/SyntheticScene.h"
#include "platform/vision/TargetDataset.h"
#include "platform/vision/TargetTracker.h"

#include <memory>
#include <vector>

namespace tromo::platform {

// The plain way to track image targets, kept as the yardstick of FrameTracker's speed and accuracy: ORB on
// every whole frame, brute-force matching against every target's features one target after another, and a
// RANSAC homography and pose per target; nothing carried from one frame to the next.
class BaselineTracker {
public:
    static Result<std::unique_ptr<BaselineTracker>> create(const std::vector<TargetDataset>& datasets);
    ~BaselineTracker();

    void setIntrinsics(const CameraIntrinsics& camera);
    // The targets seen in the frame, in dataset order.
    std::vector<TrackedTarget> track(const CameraFrame& frame);

private:
    struct Impl;
    explicit BaselineTracker(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tromo::platform
