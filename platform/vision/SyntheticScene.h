#pragma once

#include "platform/engine/Result.h"
#include "platform/vision/CameraFrame.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tromo::platform {

// A pinhole camera: focal lengths and principal point in pixels.
struct CameraIntrinsics {
    double fx = 0, fy = 0, cx = 0, cy = 0;

    // fx = fy = 600 x width / 640, principal point at the centre of the picture.
    static CameraIntrinsics defaultFor(int width, int height) {
        const double f = 600.0 * width / 640.0;
        return {f, f, width / 2.0, height / 2.0};
    }
};

// Where a tile lies in the camera's frame (x right, y down, z forward). The tile's own frame has its origin
// at the picture's centre, x along the picture's width to the right, y along its height downwards and z
// into the tile, away from a camera that faces it. Translation in the units the tile's width is given in.
struct TargetPose {
    std::array<double, 3> rotation{};    // Rodrigues vector, tile frame to camera frame
    std::array<double, 3> translation{}; // the tile's centre in the camera frame
};

// The exact pose of one tile in one rendered frame.
struct TargetTruth {
    std::string target; // the target's name: the picture's file name without extension
    TargetPose pose;
    double visibleFraction = 0; // share of the tile's face that is inside the picture and not covered
    bool fullyInView = false;   // all four corners inside the picture and nothing covering it
};

struct SyntheticFrame {
    CameraFrame frame;
    std::vector<TargetTruth> truth; // tiles in front of the camera, whether visible or not
};

// Renders tile pictures at scripted 3D poses over a background, with blur, noise, lighting changes,
// covering and tiles leaving the picture, and knows the exact pose of every tile in every frame.
// A scenario file (JSON) describes the tiles, their poses over time and the effects.
class SyntheticScene {
public:
    virtual ~SyntheticScene() = default;

    static Result<std::unique_ptr<SyntheticScene>> load(const std::string& scenarioPath);

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual double frameRate() const = 0;
    virtual int frameCount() const = 0;
    virtual CameraIntrinsics intrinsics() const = 0;
    // Frame `index` (0-based, below frameCount()); the same index always gives the same picture.
    virtual SyntheticFrame render(int index) const = 0;
};

} // namespace tromo::platform
