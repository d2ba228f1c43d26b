#pragma once

#include "platform/engine/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {

enum class CameraFacing { Back, Front, External, Unknown };

// A V4L2 capture device, /dev/videoN, as the driver describes it.
struct DeviceCamera {
    int index = 0; // the N of /dev/videoN
    std::string name;
    CameraFacing facing = CameraFacing::Unknown; // Unknown when the driver does not say
    int rotationDegrees = 0;                     // clockwise turn that makes its pictures upright
};

// The N of every /dev/videoN, in rising order. Many are not cameras (metadata and output nodes).
std::vector<int> deviceCameraNodes();

// What the driver of /dev/videoN says about it: NotFound when there is no such node or it captures no
// pictures, Refused when this user may not open it.
Result<DeviceCamera> probeDeviceCamera(int index);

// The camera to use when none is named: the first back camera, else the first that is not known to face
// the user. A front camera is never picked.
std::optional<DeviceCamera> pickDeviceCamera(const std::vector<DeviceCamera>& cameras);

} // namespace tromo::platform
