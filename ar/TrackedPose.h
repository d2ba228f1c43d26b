#pragma once

#include "platform/engine/Math.h"
#include "platform/vision/SyntheticScene.h"

namespace tromo {

// Where a tracked tile lies in the AR world. The AR camera stands at the world origin unturned, so the
// tracker's camera frame (x right, y down, z forward) becomes the engine's (x right, y up, z forward) by
// turning y over. The tile's own axes in the world: right along the picture's width, up out of the printed
// face toward the camera, forward toward the picture's top edge; a figure turned 180 degrees about up
// then faces the picture's bottom edge, where its reader sits.
struct TrackedPose {
    platform::Vector3 position;
    platform::Quaternion rotation;
};

TrackedPose trackedPoseOf(const platform::TargetPose& pose);

// The vertical field of view, in degrees, of a camera with these intrinsics over pictures this high.
float verticalFieldOfView(const platform::CameraIntrinsics& camera, int pictureHeight);

} // namespace tromo
