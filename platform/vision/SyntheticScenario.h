#pragma once

// What a scenario file describes, read and checked: the synthetic scene renders from this. It holds OpenCV
// types, so only the synthetic scene's own sources include it.

#include "platform/engine/Result.h"
#include "platform/vision/SyntheticScene.h"

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform::synthetic {

struct FrameRange {
    int from = 0;
    int to = 0; // inclusive
    bool contains(int index) const { return index >= from && index <= to; }
};

struct PoseKey {
    int frame = 0;
    cv::Vec3d position;
    cv::Vec3d rotation; // Rodrigues, radians
};

struct Tile {
    std::string name;
    double width = 1;
    double height = 1;
    std::vector<cv::Mat> pyramid; // BGR, level 0 the picture as loaded, each next level half the size
    std::vector<PoseKey> keys;
};

// A shape drawn over the scene: on a tile's face (outline in fractions of its width and height from its
// top-left corner, moving with the tile) or fixed in the picture (outline in pixels).
struct Cover {
    FrameRange frames;
    std::optional<int> tile;
    std::vector<cv::Point2d> outline;
    cv::Scalar colour; // BGR
};

struct Lighting {
    FrameRange frames;
    double gain = 1;
    double offset = 0;
};

struct Blur {
    FrameRange frames;
    double sigma = 0;
};

struct Noise {
    FrameRange frames;
    double sigma = 0;
    std::uint64_t stream = 0;
};

struct Scenario {
    int width = 640;
    int height = 480;
    double frameRate = 30;
    int frameCount = 1;
    CameraIntrinsics intrinsics;
    std::uint64_t seed = 1;
    cv::Mat background; // BGR, frame size
    std::vector<Tile> tiles;
    // Where the table the tiles lie on is in the camera frame; without one the tiles' poses are in the
    // camera frame themselves.
    std::vector<PoseKey> table;
    std::vector<Cover> covers;
    std::vector<Lighting> lighting;
    std::vector<Blur> blurs;
    std::vector<Noise> noises;
};

// Reads the scenario file and the pictures it names. A file that is missing is NotFound; one that is not
// what it must be (a wrong type, an absurd size, an unreadable picture) is BadData, with the path of the
// field in the message. Never throws.
Result<Scenario> readScenario(const std::string& scenarioPath);

} // namespace tromo::platform::synthetic
