#pragma once

#include "platform/ui/Texture.h"

namespace tromo::platform {

enum class RenderTextureFormat { ARGB32 };

// A picture that a video player (or a camera) draws into and an image shows.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32)
        : width_(width), height_(height), depth_(depth), format_(format) {}

    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    // The frame last drawn into it, counted from 0; -1 before the first.
    long frame = -1;

private:
    int width_, height_, depth_;
    RenderTextureFormat format_;
};

} // namespace tromo::platform
