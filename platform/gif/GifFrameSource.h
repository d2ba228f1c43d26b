#pragma once

#include "platform/gif/Picture.h"

#include <optional>

namespace tromo::platform {

// What a recording reads its frames from: the camera view the AR screen draws, or a test's pictures. The
// picture may be any size; the recorder scales it to its own.
class GifFrameSource {
public:
    virtual ~GifFrameSource() = default;
    // The view as it looks now; none when there is nothing to show yet.
    virtual std::optional<Picture> readFrame() = 0;
};

} // namespace tromo::platform
