#pragma once

// The pattern printed on a tile's front above its barcode, shared by the sample pictures and the generated
// look-alike designs of the tracker's benchmarks.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace tromo::tools {

// The pattern of a front: filled discs, boxes and bars of many colours over the card, inside
// [left, right) x [top, bottom). std::mt19937 gives the same numbers with every standard library, and only
// its raw output is used (the standard distributions differ between libraries), so the pictures are the same
// on every machine.
inline void paintPattern(std::vector<std::uint8_t>& rgb, int width, const std::string& seedText, int left,
                         int top, int right, int bottom) {
    std::seed_seq seed(seedText.begin(), seedText.end());
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low));
    };
    const auto put = [&](int x, int y, std::array<std::uint8_t, 3> c) {
        if (x < left || y < top || x >= right || y >= bottom)
            return;
        const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
        rgb[at] = c[0];
        rgb[at + 1] = c[1];
        rgb[at + 2] = c[2];
    };
    for (int shape = 0; shape < 70; ++shape) {
        const std::array<std::uint8_t, 3> c = {static_cast<std::uint8_t>(between(0, 256)),
                                               static_cast<std::uint8_t>(between(0, 256)),
                                               static_cast<std::uint8_t>(between(0, 256))};
        const int cx = between(left, right), cy = between(top, bottom);
        const int kind = between(0, 3);
        if (kind == 0) { // a disc
            const int r = between(4, 16);
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        put(x, y, c);
        } else if (kind == 1) { // a box
            const int w = between(6, 30), h = between(6, 30);
            for (int y = cy; y < cy + h; ++y)
                for (int x = cx; x < cx + w; ++x)
                    put(x, y, c);
        } else { // a slanted bar, three pixels thick
            const int dx = between(-24, 25), dy = between(-24, 25);
            const int steps = std::max(std::abs(dx), std::abs(dy)) + 1;
            for (int i = 0; i < steps; ++i)
                for (int t = -1; t <= 1; ++t)
                    put(cx + dx * i / steps + t, cy + dy * i / steps, c);
        }
    }
}

} // namespace tromo::tools
