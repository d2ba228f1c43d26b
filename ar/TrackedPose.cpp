#include "ar/TrackedPose.h"

#include <cmath>
#include <numbers>

namespace tromo {

using platform::Quaternion;
using platform::Vector3;

namespace {

// A point or direction of the tracker's camera frame in the engine's world.
Vector3 toWorld(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(-y), static_cast<float>(z)};
}

} // namespace

TrackedPose trackedPoseOf(const platform::TargetPose& pose) {
    // The columns of the Rodrigues rotation are the tile's x, y and z axes in the camera frame.
    const double rx = pose.rotation[0], ry = pose.rotation[1], rz = pose.rotation[2];
    const double angle = std::sqrt(rx * rx + ry * ry + rz * rz);
    double kx = 0, ky = 0, kz = 0;
    if (angle > 0) {
        kx = rx / angle;
        ky = ry / angle;
        kz = rz / angle;
    }
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Second column (the tile's y, down its picture) and third (its z, into the tile).
    const double yx = kx * ky * t - kz * s, yy = c + ky * ky * t, yz = ky * kz * t + kx * s;
    const double zx = kx * kz * t + ky * s, zy = ky * kz * t - kx * s, zz = c + kz * kz * t;
    const Vector3 forward = toWorld(-yx, -yy, -yz);
    const Vector3 up = toWorld(-zx, -zy, -zz);
    return {toWorld(pose.translation[0], pose.translation[1], pose.translation[2]),
            Quaternion::LookRotation(forward, up)};
}

float verticalFieldOfView(const platform::CameraIntrinsics& camera, int pictureHeight) {
    if (camera.fy <= 0 || pictureHeight <= 0)
        return 60;
    return static_cast<float>(2 * std::atan(pictureHeight / (2 * camera.fy)) * 180 / std::numbers::pi);
}

} // namespace tromo
