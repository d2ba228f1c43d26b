#pragma once

#include "platform/ui/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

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

    // Pixels drawn in memory (a decoded video frame): RGB rows top to bottom, `width` x `height`, which
    // may differ from the texture's own size when the picture is scaled to it. The buffer is shared, not
    // copied, so a decoder can hand the same frame to several textures.
    void setPixels(std::shared_ptr<const std::vector<std::uint8_t>> rgb, int width, int height);
    std::optional<TexturePixels> pixels() const override;

private:
    int width_, height_, depth_;
    RenderTextureFormat format_;
    std::shared_ptr<const std::vector<std::uint8_t>> rgb_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    long version_ = 0;
};

} // namespace tromo::platform
