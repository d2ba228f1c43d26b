#pragma once

#include "platform/gif/Picture.h"

#include <optional>

namespace tromo::platform {

// Reads back the world layer a front end draws before any canvas goes over it: the main camera's
// background picture with the 3D objects drawn on it, cut to the picture (no bars where the window's shape
// differs). Nothing is read back unless asked for, so frames cost nothing while nobody records.
class ViewCapture {
public:
    virtual ~ViewCapture() = default;
    // Asks for the layer of the next frame drawn and hands over the one asked for before, once it has been
    // drawn: a reader that asks at its own pace gets every frame one request late, the first request giving
    // none.
    virtual std::optional<Picture> takeView() = 0;
    // Drops a layer read back and not taken, and any request still open: the next takeView starts afresh
    // instead of handing over a layer from long ago.
    virtual void forget() = 0;
};

} // namespace tromo::platform
