#pragma once

namespace tromo::platform {

// Pixels a RawImage shows: a camera frame, a video frame or something drawn off screen. The render
// library derives its textures from this; the UI only needs their size.
class Texture {
public:
    virtual ~Texture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

} // namespace tromo::platform
