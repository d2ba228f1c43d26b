/*
 * Geometry that links camera frames, target pictures and the flat tiles they are printed on, with
 * no state kept between calls. A frame becomes a gray image, a homography from picture to frame is
 * checked for a believable outline, and matched points become a pose. tilePoint() places picture
 * pixels on the tile's plane, which is what poseFrom() gives the solver.
 */
#include "platform/vision/FeatureGeometry.h"

#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace tromo::platform::vision_detail {

// Pyramid levels are 1.2 apart in scale. The 2 makes each descriptor bit a comparison of two
// points, which suits plain Hamming distance.
cv::Ptr<cv::ORB> makeOrb(int maxFeatures, int levels) {
    return cv::ORB::create(maxFeatures, 1.2f, levels, 16, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

// For Gray8 the result is valid only while the frame's pixels live and must not be written to; for
// Rgb8 it has its own memory. The frame must have pixels.
cv::Mat grayOf(const CameraFrame& frame) {
    // The pixels stay owned by the frame; the Mat only looks at them.
    auto* data = const_cast<std::uint8_t*>(frame.pixels->data());
    if (frame.format == PixelFormat::Gray8)
        return cv::Mat(frame.height, frame.width, CV_8UC1, data);
    cv::Mat gray;
    cv::cvtColor(cv::Mat(frame.height, frame.width, CV_8UC3, data), gray, cv::COLOR_RGB2GRAY);
    return gray;
}

// The origin is the tile's centre. On a picture 400 pixels wide and a tile 0.1 wide, x = 300 gives
// (0.75 - 0.5) * 0.1 = 0.025.
cv::Point3f tilePoint(const TargetFeatures& target, cv::Point2f p) {
    return {static_cast<float>((p.x / target.pictureWidth - 0.5) * target.width),
            static_cast<float>((p.y / target.pictureHeight - 0.5) * target.height), 0.0f};
}

// The corners go round the outline, so neighbours in the list share a side; plausibleHomography()
// relies on that.
std::vector<cv::Point2f> pictureCorners(const TargetFeatures& target) {
    const auto w = static_cast<float>(target.pictureWidth), h = static_cast<float>(target.pictureHeight);
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

bool plausibleHomography(const cv::Mat& homography, const TargetFeatures& target, cv::Size frameSize) {
    if (homography.empty())
        return false;
    std::vector<cv::Point2f> quad;
    cv::perspectiveTransform(pictureCorners(target), quad, homography);
    if (!cv::isContourConvex(quad))
        return false;
    const double area = cv::contourArea(quad);
    // The lower limit equals a 20 by 20 pixel square; the upper one leaves room for a tile that
    // reaches far beyond the picture.
    if (area < 400.0 || area > 4.0 * frameSize.area())
        return false;
    // Opposite sides of a tile seen at up to about 60 degrees keep within a factor of four of each other.
    for (int i = 0; i < 2; ++i) {
        // The first pass compares top with bottom, the second right with left, where % 4 leads
        // back to corner 0. Sides of 100 and 20 fail, since 100 is more than 4 * 20.
        const double a = cv::norm(quad[static_cast<std::size_t>(i)] - quad[static_cast<std::size_t>(i + 1)]);
        const double b =
            cv::norm(quad[static_cast<std::size_t>(i + 2)] - quad[static_cast<std::size_t>((i + 3) % 4)]);
        if (a < 8.0 || b < 8.0 || a > 4.0 * b || b > 4.0 * a)
            return false;
    }
    const cv::Rect2f bounds = cv::boundingRect(quad);
    return (bounds &
            cv::Rect2f(0, 0, static_cast<float>(frameSize.width), static_cast<float>(frameSize.height)))
               .area() > 0;
}

std::optional<TargetPose> poseFrom(const TargetFeatures& target,
                                   const std::vector<cv::Point2f>& picturePoints,
                                   const std::vector<cv::Point2f>& framePoints,
                                   const CameraIntrinsics& camera) {
    if (picturePoints.size() < 4 || picturePoints.size() != framePoints.size())
        return std::nullopt;
    std::vector<cv::Point3f> object;
    object.reserve(picturePoints.size());
    for (const cv::Point2f& p : picturePoints)
        object.push_back(tilePoint(target, p));
    const cv::Matx33d k(camera.fx, 0, camera.cx, 0, camera.fy, camera.cy, 0, 0, 1);
    cv::Vec3d rvec, tvec;
    // IPPE needs at least four points on one plane, which tilePoint() ensures with z = 0. No lens
    // distortion is applied, and a depth of zero or less would put the tile behind the camera.
    if (!cv::solvePnP(object, framePoints, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE) ||
        tvec[2] <= 0)
        return std::nullopt;
    TargetPose pose;
    for (int i = 0; i < 3; ++i) {
        pose.rotation[static_cast<std::size_t>(i)] = rvec[i];
        pose.translation[static_cast<std::size_t>(i)] = tvec[i];
    }
    // A NaN depth passes the test above, because comparing NaN with 0 is false.
    if (!std::isfinite(pose.translation[2]))
        return std::nullopt;
    return pose;
}

} // namespace tromo::platform::vision_detail
