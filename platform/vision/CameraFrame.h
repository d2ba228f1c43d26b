#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tromo::platform {

enum class PixelFormat { Rgb8, Gray8 };

// One picture from a camera source. The pixels are shared, so handing a frame from the grabbing thread to
// the main thread, the tracker and the barcode decoder copies no picture.
struct CameraFrame {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb8;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels; // rows top to bottom, no padding
    double timestamp = 0;     // seconds since the source started
    long index = 0;           // 0-based, in the order the source produced the frames
    bool mirrored = false;    // true for a front-facing camera: the picture is flipped left to right
    int rotationDegrees = 0;  // clockwise turn that makes the picture upright: 0, 90, 180 or 270

    bool isEmpty() const { return !pixels || width <= 0 || height <= 0; }
    int bytesPerPixel() const { return format == PixelFormat::Rgb8 ? 3 : 1; }
};

} // namespace tromo::platform
