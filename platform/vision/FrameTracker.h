#pragma once

#include "platform/engine/Result.h"
#include "platform/vision/SyntheticScene.h"
#include "platform/vision/TargetDataset.h"
#include "platform/vision/TargetTracker.h"

#include <memory>
#include <optional>
#include <vector>

namespace tromo::platform {

// The tracking work on one thread, one frame after another: the step ImageTargetTracker runs on its worker
// and tromo-track runs over a recorded sequence.
//
// A target is recognised by matching the frame's ORB features against one index of every target's features
// (DescriptorIndex: locality-sensitive hashing, so the cost grows slowly with the number of targets), a
// ratio test, a RANSAC homography and a check that the frame looks like the target's picture there. Once
// recognised it is followed from frame to frame: its own picture is drawn where it is expected, pyramidal
// optical flow carries the picture's corners onto the frame, and the homography and the planar pose are
// estimated again from them. Recognition then runs only every few frames and only outside the targets
// already followed.
class FrameTracker {
public:
    struct Options {
        int maxTargets = 16;       // targets followed at once
        int detectionInterval = 4; // frames between recognition passes while something is followed
        int lostAfterFrames = 3;   // a found target unseen for this many frames in a row is lost
    };

    // Targets of several datasets: a name already present keeps its first dataset's target.
    static Result<std::unique_ptr<FrameTracker>> create(const std::vector<TargetDataset>& datasets,
                                                        Options options);
    static Result<std::unique_ptr<FrameTracker>> create(const std::vector<TargetDataset>& datasets) {
        return create(datasets, Options{});
    }
    ~FrameTracker();

    // The camera; without one, the default intrinsics for each frame's size.
    void setIntrinsics(const CameraIntrinsics& camera);
    TrackingResult track(const CameraFrame& frame);
    std::size_t targetCount() const;

private:
    struct Impl;
    explicit FrameTracker(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// How many threads the vision library's own parallel loops may use; 1 keeps all the work on the calling
// thread (benchmarks, tromo-track's default).
void setVisionThreads(int threads);

} // namespace tromo::platform
