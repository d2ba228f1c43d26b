#pragma once

#include "platform/vision/CameraFrame.h"

#include <optional>
#include <string>

namespace tromo::platform {

enum class CameraStatus { Running, NoCamera, PermissionRefused, Ended, Failed };

// A source of camera pictures: a device, a picture, a video file, a folder of frames or a synthetic scene.
// Grabbing runs on the source's own thread; the main thread takes the newest frame once per engine frame,
// and a frame that was not taken before a newer one arrived is dropped, never queued.
class CameraSource {
public:
    virtual ~CameraSource() = default;

    // Starts grabbing. "No camera" and "permission refused" are statuses, never crashes or throws.
    virtual CameraStatus start() = 0;
    virtual void stop() = 0;
    virtual CameraStatus status() const = 0;
    // A line fit for the log and for the user when the status is not Running.
    virtual std::string statusText() const = 0;

    // The newest frame not taken yet, or none when nothing new arrived since the last call.
    virtual std::optional<CameraFrame> takeNewestFrame() = 0;
};

} // namespace tromo::platform
