/*
 * Scales RGBA pictures by bilinear sampling. Resizing samples the source once for each target
 * pixel, and fitting resizes to the largest size of the same shape, then copies that row by row
 * onto an opaque black canvas. An empty source yields zero bytes when sampled and a plain black
 * canvas when fitted.
 */
#include "platform/gif/Picture.h"

#include <algorithm>
#include <cmath>

namespace tromo::platform {

std::array<std::uint8_t, 4> Picture::sampleBilinear(float u, float v) const {
    std::array<std::uint8_t, 4> out{};
    if (isEmpty())
        return out;
    // Pixel centres sit at half steps, so u = 0 reads the left edge and u = 1 the right edge.
    const float fx = std::clamp(u * static_cast<float>(width) - 0.5f, 0.0f, static_cast<float>(width - 1));
    const float fy = std::clamp(v * static_cast<float>(height) - 0.5f, 0.0f, static_cast<float>(height - 1));
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    // On the last column or row the neighbour is the pixel itself, which keeps the reads inside
    // the buffer.
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const std::uint8_t* a = pixel(x0, y0);
    const std::uint8_t* b = pixel(x1, y0);
    const std::uint8_t* c = pixel(x0, y1);
    const std::uint8_t* d = pixel(x1, y1);
    for (int k = 0; k < 4; ++k) {
        const float top =
            static_cast<float>(a[k]) + (static_cast<float>(b[k]) - static_cast<float>(a[k])) * tx;
        const float bottom =
            static_cast<float>(c[k]) + (static_cast<float>(d[k]) - static_cast<float>(c[k])) * tx;
        out[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
    }
    return out;
}

Picture Picture::resized(int newWidth, int newHeight) const {
    Picture out = blank(newWidth, newHeight);
    const long count = static_cast<long>(newWidth) * newHeight;
    for (long i = 0; i < count; ++i) {
        const int x = static_cast<int>(i % newWidth), y = static_cast<int>(i / newWidth);
        // Going from 2 to 4 pixels wide, u is 0, 0.25, 0.5 and 0.75, which reads source positions
        // 0, 0, 0.5 and 1.
        const auto colour = sampleBilinear(static_cast<float>(x) / static_cast<float>(newWidth),
                                           static_cast<float>(y) / static_cast<float>(newHeight));
        std::copy(colour.begin(), colour.end(), out.pixel(x, y));
    }
    return out;
}

Picture Picture::fitted(int newWidth, int newHeight) const {
    Picture out = blank(newWidth, newHeight);
    // Alpha is every fourth byte, starting at 3. This runs before the empty check so that an empty
    // source still gives opaque black.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    if (isEmpty() || newWidth <= 0 || newHeight <= 0)
        return out;
    // The smaller ratio makes both sides fit. A 1000 by 500 picture in 480 by 270 has ratios 0.48
    // and 0.54, so it becomes 480 by 240 with 15 black rows above and below.
    const float k = std::min(static_cast<float>(newWidth) / static_cast<float>(width),
                             static_cast<float>(newHeight) / static_cast<float>(height));
    // The lower bound keeps a very thin picture at least one pixel wide.
    const int innerWidth = std::clamp(static_cast<int>(std::lround(static_cast<float>(width) * k)), 1, newWidth);
    const int innerHeight =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(height) * k)), 1, newHeight);
    const Picture inner = resized(innerWidth, innerHeight);
    const int left = (newWidth - innerWidth) / 2, top = (newHeight - innerHeight) / 2;
    for (int y = 0; y < innerHeight; ++y)
        std::copy_n(inner.pixel(0, y), static_cast<std::size_t>(innerWidth) * 4, out.pixel(left, top + y));
    return out;
}

} // namespace tromo::platform
