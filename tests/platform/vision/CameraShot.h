#pragma once

#include <string>

namespace cv {
class Mat;
}

namespace tromo::testing {

// How a camera sees a tile picture lying on a table.
struct Shot {
    const char* name = "";
    double tilt = 0;      // how far the tile's top edge leans back, as a share of its width
    double blur = 0;      // Gaussian sigma in pixels
    double noise = 0;     // standard deviation of added noise
    double angle = 0;     // degrees the whole picture is turned, counter-clockwise
    int quarterTurns = 0; // clockwise quarter turns of the whole picture
    bool inverted = false;
};

// The front picture of a sample tile from the content pack, in BGR.
cv::Mat tilePicture(const std::string& sku);

// A 1280x720 BGR picture (720x1280 after an odd number of quarter turns): a shaded, grainy background
// with the tile in perspective at twice its size in the middle, then whatever the shot adds. The same
// shot always gives the same picture.
cv::Mat shoot(const cv::Mat& tile, const Shot& shot);

} // namespace tromo::testing
