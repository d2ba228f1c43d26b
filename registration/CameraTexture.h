#pragma once

#include "platform/ui/Texture.h"
#include "platform/vision/CameraFrame.h"

#include <utility>

namespace tromo {

// The newest picture of a camera, as a texture a RawImage shows. The frame's pixels are shared with the
// camera source and the decoder, so keeping it here copies nothing.
class CameraTexture final : public platform::Texture {
public:
    int width() const override { return frame_.width; }
    int height() const override { return frame_.height; }

    const platform::CameraFrame& frame() const { return frame_; }
    bool hasFrame() const { return !frame_.isEmpty(); }
    void setFrame(platform::CameraFrame frame) { frame_ = std::move(frame); }

private:
    platform::CameraFrame frame_;
};

} // namespace tromo
