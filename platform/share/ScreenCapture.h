#pragma once

#include "platform/engine/Operation.h"
#include "platform/gif/Picture.h"

namespace tromo::platform {

// Reads back what the front end draws. The picture is the next frame drawn after the request, with the
// scene as it stands at the end of that frame (a canvas deactivated before then is not in it).
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    virtual Operation<Picture> captureScreen() = 0;
};

} // namespace tromo::platform
