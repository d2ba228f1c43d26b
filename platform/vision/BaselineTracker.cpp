/*
 * Turns matched feature points into target poses. create copies the targets out of the datasets
 * into two parallel lists, so one index gives a target and its descriptor matrix. track then
 * narrows the matches target by target, through a ratio test, a homography and an inlier count,
 * and a target that fails a step is left out. Between calls it keeps only the intrinsics last set.
 */
#include "platform/vision/BaselineTracker.h"

#include "platform/vision/FeatureGeometry.h"

#include <opencv2/calib3d.hpp>
#include <optional>

namespace tromo::platform {

using namespace vision_detail;

namespace {
constexpr int kFrameFeatures = 1000;
constexpr float kRatio = 0.8f;
constexpr int kMinInliers = 12;
} // namespace

struct BaselineTracker::Impl {
    std::vector<TargetFeatures> targets;
    std::vector<cv::Mat> descriptors; // one per target, rows in the order of its points
    cv::Ptr<cv::ORB> orb = makeOrb(kFrameFeatures, 8);
    cv::BFMatcher matcher{cv::NORM_HAMMING};
    std::optional<CameraIntrinsics> camera;
};

BaselineTracker::BaselineTracker(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BaselineTracker::~BaselineTracker() = default;

Result<std::unique_ptr<BaselineTracker>> BaselineTracker::create(const std::vector<TargetDataset>& datasets) {
    auto impl = std::make_unique<Impl>();
    for (const TargetDataset& d : datasets) {
        for (const TargetFeatures& t : d.targets) {
            impl->targets.push_back(t);
            // The clone gives the matrix its own memory; without it the matrix would merely point
            // into the bytes held by the element of targets.
            impl->descriptors.push_back(
                cv::Mat(static_cast<int>(t.points.size()), TargetDataset::kDescriptorBytes, CV_8U,
                        const_cast<std::uint8_t*>(impl->targets.back().descriptors.data()))
                    .clone());
        }
    }
    if (impl->targets.empty())
        return Error::of(Error::Kind::BadData, "The tracker has no targets to look for.");
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<BaselineTracker>(new BaselineTracker(std::move(impl)));
}

void BaselineTracker::setIntrinsics(const CameraIntrinsics& camera) {
    impl_->camera = camera;
}

std::vector<TrackedTarget> BaselineTracker::track(const CameraFrame& frame) {
    Impl& d = *impl_;
    std::vector<TrackedTarget> seen;
    if (frame.isEmpty())
        return seen;
    const cv::Mat gray = grayOf(frame);
    // Until setIntrinsics is called, the default is worked out anew from each frame's size.
    const CameraIntrinsics k = d.camera ? *d.camera : CameraIntrinsics::defaultFor(frame.width, frame.height);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    d.orb->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
    if (descriptors.empty())
        return seen;
    for (std::size_t t = 0; t < d.targets.size(); ++t) {
        std::vector<std::vector<cv::DMatch>> matches;
        d.matcher.knnMatch(descriptors, d.descriptors[t], matches, 2);
        std::vector<cv::Point2f> picture, framePoints;
        for (const auto& m : matches) {
            // A match counts only when clearly closer than the runner-up: distances 30 and 50 pass
            // (30 < 40), 45 and 50 do not. A target with a single descriptor yields no second
            // neighbour, hence the size check.
            if (m.size() == 2 && m[0].distance < kRatio * m[1].distance) {
                const auto& p = d.targets[t].points[static_cast<std::size_t>(m[0].trainIdx)];
                picture.emplace_back(p[0], p[1]);
                framePoints.push_back(keypoints[static_cast<std::size_t>(m[0].queryIdx)].pt);
            }
        }
        if (picture.size() < static_cast<std::size_t>(kMinInliers))
            continue;
        std::vector<unsigned char> inlier;
        // Maps picture points to frame pixels; a pair is an inlier within 3 pixels.
        const cv::Mat h = cv::findHomography(picture, framePoints, cv::RANSAC, 3.0, inlier, 500, 0.995);
        if (!plausibleHomography(h, d.targets[t], gray.size()))
            continue;
        std::vector<cv::Point2f> keptPicture, keptFrame;
        for (std::size_t i = 0; i < inlier.size(); ++i) {
            if (inlier[i]) {
                keptPicture.push_back(picture[i]);
                keptFrame.push_back(framePoints[i]);
            }
        }
        // Counted again because RANSAC drops pairs: 12 matches with 9 inliers end here.
        if (keptPicture.size() < static_cast<std::size_t>(kMinInliers))
            continue;
        if (const auto pose = poseFrom(d.targets[t], keptPicture, keptFrame, k))
            seen.push_back({d.targets[t].name, *pose});
    }
    return seen;
}

} // namespace tromo::platform
