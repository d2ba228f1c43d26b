/*
 * Holds the last RGB buffer given and lends out its pixels with a version that rises whenever a
 * different buffer is set.
 */
#include "platform/render/RenderTexture.h"

namespace tromo::platform {

void RenderTexture::setPixels(std::shared_ptr<const std::vector<std::uint8_t>> rgb, int width, int height) {
    if (rgb == rgb_)
        return;
    // Three bytes a pixel: 4 x 2 needs at least 24. A buffer that is too short clears the picture.
    const bool fits = rgb && width > 0 && height > 0 &&
                      rgb->size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    rgb_ = fits ? std::move(rgb) : nullptr;
    pixelWidth_ = fits ? width : 0;
    pixelHeight_ = fits ? height : 0;
    ++version_;
}

std::optional<TexturePixels> RenderTexture::pixels() const {
    if (!rgb_)
        return std::nullopt;
    return TexturePixels{rgb_->data(), pixelWidth_, pixelHeight_, 3, version_};
}

} // namespace tromo::platform
