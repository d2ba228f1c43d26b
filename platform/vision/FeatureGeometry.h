#pragma once

// The feature and geometry steps the dataset builder and the trackers share. OpenCV types: included only by
// this folder's .cpp files, never by a header the app sees.

#include "platform/vision/CameraFrame.h"
#include "platform/vision/SyntheticScene.h"
#include "platform/vision/TargetDataset.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <optional>
#include <vector>

namespace tromo::platform::vision_detail {

// ORB as both the dataset and the frames use it. The patch reaches 15 pixels around a feature, so features
// are kept 16 pixels from the picture's edge; smaller tile pictures keep more of their face that way.
// `levels` scales of 1.2 apart: a picture needs more than a frame, down to the size a far tile is seen at.
cv::Ptr<cv::ORB> makeOrb(int maxFeatures, int levels);

// The frame as one 8-bit grey picture, sharing the pixels when the frame is grey already.
cv::Mat grayOf(const CameraFrame& frame);

// A point of the target's picture (pixels) on the printed tile, in the tile's frame: origin at the centre,
// x to the right, y downwards, in the dataset's unit.
cv::Point3f tilePoint(const TargetFeatures& target, cv::Point2f picturePoint);

// The four corners of the target's picture, clockwise from the top left.
std::vector<cv::Point2f> pictureCorners(const TargetFeatures& target);

// True when the homography maps the picture to a convex, not absurdly small or stretched quadrilateral
// that overlaps the frame: a wrong match set rarely passes.
bool plausibleHomography(const cv::Mat& homography, const TargetFeatures& target, cv::Size frameSize);

// The tile's pose from points of its picture and where they are seen in the frame (at least 4, on a plane).
std::optional<TargetPose> poseFrom(const TargetFeatures& target,
                                   const std::vector<cv::Point2f>& picturePoints,
                                   const std::vector<cv::Point2f>& framePoints,
                                   const CameraIntrinsics& camera);

} // namespace tromo::platform::vision_detail
