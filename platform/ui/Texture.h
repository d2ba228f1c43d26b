#pragma once

#include <cstdint>
#include <optional>

namespace tromo::platform {

// The pixels of a texture that has them in memory: rows top to bottom, no padding, three bytes (RGB) or
// one (grey) a pixel. `version` changes whenever the pixels do, so a front end uploads each once.
struct TexturePixels {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 3;
    long version = 0;
};

// Pixels a RawImage shows: a camera frame, a video frame or something drawn off screen. The render
// library derives its textures from this; the UI only needs their size.
class Texture {
public:
    virtual ~Texture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The pixels, for a texture that holds them in memory; none for one that is drawn elsewhere.
    virtual std::optional<TexturePixels> pixels() const { return std::nullopt; }
};

} // namespace tromo::platform
