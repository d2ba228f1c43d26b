#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tromo::platform {

// An 8-bit RGBA picture, rows top to bottom without padding: a frame of a camera view, a screen capture.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    static Picture blank(int width, int height) {
        return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    }
    bool isEmpty() const { return width <= 0 || height <= 0 || rgba.size() < byteCount(); }
    std::size_t byteCount() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
    std::uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }

    // The colour at normalised coordinates (0..1 across, 0..1 down), interpolated between the four nearest
    // pixel centres; coordinates outside the picture read its edge.
    std::array<std::uint8_t, 4> sampleBilinear(float u, float v) const;
    // The picture resampled bilinearly to another size, each target pixel read at its own x / width,
    // y / height.
    Picture resized(int newWidth, int newHeight) const;
    // The picture scaled to fit whole inside another size without changing its shape, centred on opaque
    // black bars where the shapes differ.
    Picture fitted(int newWidth, int newHeight) const;
};

} // namespace tromo::platform
