#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Result.h"
#include "platform/vision/CameraFrame.h"
#include "platform/vision/SyntheticScene.h"

#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {

// One target seen in one frame, with its pose (conventions of TargetPose).
struct TrackedTarget {
    std::string name;
    TargetPose pose;
};

// What the tracker made of one camera frame.
struct TrackingResult {
    CameraFrame frame;               // the frame the poses belong to
    std::vector<TrackedTarget> seen; // the targets seen in this frame, in the order they were first found
    std::vector<std::string> found;  // targets that became found with this frame
    std::vector<std::string> lost;   // targets that became lost with this frame
};

// The image-target tracker: recognises the printed tile faces of its datasets in camera frames, follows
// them and tells, per target, when it is found and lost and where it lies. A found target stays found
// through a short miss (a hand passing, a blurred frame); it is lost after a few frames unseen.
//
// Frames go in with submitFrame() and the work runs off the calling thread; deliver(), called once per
// engine frame on the main thread, raises the notifications of every frame finished since, in frame order.
class TargetTracker {
public:
    virtual ~TargetTracker() = default;
    virtual bool isInitialized() const = 0;
    // Starts the initialisation (loading the datasets); isInitialized turns true when it is done.
    virtual void initialize() = 0;
    // Why the initialisation failed, once it has (it then never turns initialised); none otherwise.
    virtual std::optional<Error> failure() const { return std::nullopt; }

    // Hands over a camera frame and returns at once. A frame that arrives while the tracker is still busy
    // replaces the one waiting, if any: a slow frame delays the poses, never the caller.
    virtual void submitFrame(const CameraFrame& frame) = 0;
    // Raises, on the calling thread, `started` once after the initialisation, then for each finished frame
    // its `targetLost`, `targetFound` and `frameTracked` notifications.
    virtual void deliver() = 0;

    // The pixel format frames should come in, and the camera rate the tracker keeps up with.
    virtual PixelFormat frameFormat() const = 0;
    virtual double recommendedFrameRate() const = 0;

    Event<> started;
    Event<const TrackedTarget&, const CameraFrame&> targetFound;
    Event<const std::string&, const CameraFrame&> targetLost;
    Event<const TrackingResult&> frameTracked;

protected:
    // Raises one finished frame's notifications, in the order deliver() promises: lost, found, tracked.
    void raise(const TrackingResult& result) {
        for (const std::string& name : result.lost)
            targetLost.invoke(name, result.frame);
        for (const std::string& name : result.found)
            for (const TrackedTarget& seen : result.seen)
                if (seen.name == name)
                    targetFound.invoke(seen, result.frame);
        frameTracked.invoke(result);
    }
};

} // namespace tromo::platform
