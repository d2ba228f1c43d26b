#include "platform/vision/FrameTracker.h"

#include "platform/vision/DescriptorIndex.h"
#include "platform/vision/FeatureGeometry.h"

#include <algorithm>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <set>
#include <unordered_map>

namespace tromo::platform {

namespace {

using namespace vision_detail;

constexpr int kFrameFeatures = 1000;
constexpr float kRatio = 0.8f;
constexpr int kMaxMatchDistance = 64;
constexpr int kMinMatches = 10;
constexpr int kMinInliers = 10;
constexpr double kMinLikeness = 0.5;
constexpr int kMinFollowed = 10;
constexpr int kCornerGrid = 4;
constexpr int kCornersPerCell = 2;
constexpr int kTemplateLevels = 4;
// How far a tile may move between two frames and still be followed, in pixels.
constexpr int kSearchMargin = 24;
// How far from its last place a lost tile is looked for before recognition has to find it again.
constexpr float kJumpReach = 96.0f;
const cv::Size kFlowWindow(15, 15);
constexpr int kAlignPasses = 4;
constexpr double kShortFirstStep = 6.0;
constexpr double kSettledStep = 1.0;
constexpr int kFlowLevels = 2;

// A found target's picture, decoded on its first find: a pyramid of it, so the template drawn into the frame
// is never a picture shrunk more than twofold, and corners to align on each level (in level-0 pixels).
struct Reference {
    std::vector<cv::Mat> levels;
    std::vector<double> means, deviations; // of each level's grey values
    std::vector<std::vector<cv::Point2f>> corners;
};

struct TargetState {
    bool found = false;
    int unseenFrames = 0;
    long foundOrder = 0;
    bool followed = false;
    cv::Mat homography; // picture to frame, in the last frame it was seen
    cv::Mat motion;     // the homography's change from the frame before to that frame, when seen in both
    TargetPose pose;
};

// The target's outline in the frame, pushed outwards by `margin` pixels.
std::vector<cv::Point> outline(const TargetFeatures& target, const cv::Mat& homography, float margin) {
    std::vector<cv::Point2f> quad;
    cv::perspectiveTransform(pictureCorners(target), quad, homography);
    cv::Point2f centre(0, 0);
    for (const auto& p : quad)
        centre += p * 0.25f;
    std::vector<cv::Point> out;
    for (const auto& p : quad) {
        const cv::Point2f away = p - centre;
        const float length = std::max(1.0f, static_cast<float>(cv::norm(away)));
        out.push_back(
            cv::Point(cvRound(p.x + away.x / length * margin), cvRound(p.y + away.y / length * margin)));
    }
    return out;
}

// How far, in pixels, the farthest corner of the target's outline moves from one homography to the other.
double largestCornerShift(const TargetFeatures& target, const cv::Mat& a, const cv::Mat& b) {
    std::vector<cv::Point2f> qa, qb;
    cv::perspectiveTransform(pictureCorners(target), qa, a);
    cv::perspectiveTransform(pictureCorners(target), qb, b);
    double largest = 0;
    for (std::size_t i = 0; i < qa.size(); ++i)
        largest = std::max(largest, cv::norm(qa[i] - qb[i]));
    return largest;
}

std::optional<Reference> referenceOf(const TargetFeatures& target) {
    Reference r;
    cv::Mat picture = cv::imdecode(target.picture, cv::IMREAD_GRAYSCALE);
    if (picture.empty() || picture.cols != target.pictureWidth || picture.rows != target.pictureHeight)
        return std::nullopt;
    r.levels.push_back(picture);
    for (int l = 1; l < kTemplateLevels; ++l) {
        cv::Mat smaller;
        cv::pyrDown(r.levels.back(), smaller);
        r.levels.push_back(smaller);
    }
    for (const cv::Mat& level : r.levels) {
        cv::Scalar mean, deviation;
        cv::meanStdDev(level, mean, deviation);
        r.means.push_back(mean[0]);
        r.deviations.push_back(deviation[0]);
    }
    for (int l = 0; l < kTemplateLevels; ++l) {
        const cv::Mat& level = r.levels[static_cast<std::size_t>(l)];
        // Corners a flow window away from the edge, where the window sees only the tile, spread over a grid
        // of cells: corners bunched in one part of the face (the barcode has many) say little about its tilt.
        const int border = kFlowWindow.width / 2 + 2;
        std::vector<cv::Point2f> corners;
        for (int row = 0; row < kCornerGrid; ++row) {
            for (int column = 0; column < kCornerGrid; ++column) {
                const int x0 = border + (level.cols - 2 * border) * column / kCornerGrid;
                const int x1 = border + (level.cols - 2 * border) * (column + 1) / kCornerGrid;
                const int y0 = border + (level.rows - 2 * border) * row / kCornerGrid;
                const int y1 = border + (level.rows - 2 * border) * (row + 1) / kCornerGrid;
                if (x1 - x0 < 4 || y1 - y0 < 4)
                    continue;
                std::vector<cv::Point2f> found;
                cv::goodFeaturesToTrack(level(cv::Rect(x0, y0, x1 - x0, y1 - y0)), found, kCornersPerCell,
                                        0.05, 3.0);
                for (const auto& c : found)
                    corners.push_back(c + cv::Point2f(static_cast<float>(x0), static_cast<float>(y0)));
            }
        }
        const float scale = static_cast<float>(1 << l);
        for (auto& c : corners)
            c *= scale;
        r.corners.push_back(std::move(corners));
    }
    return r;
}

} // namespace

struct FrameTracker::Impl {
    Options options;
    std::vector<TargetFeatures> targets;
    std::vector<TargetState> states;
    std::vector<std::optional<Reference>> references;
    // Every target's descriptors in one index; row r belongs to target index->groupOf(r), point pointOf[r].
    std::unique_ptr<DescriptorIndex> index;
    std::vector<int> pointOf;
    cv::Ptr<cv::ORB> orb = makeOrb(kFrameFeatures, 8);
    std::optional<CameraIntrinsics> camera;
    long frameCounter = 0;
    long nextFoundOrder = 0;
    // Recognition runs again on the next frame after it found something or a followed target slipped:
    // tiles tend to come into view together, and a slipped one is best found again at once.
    bool detectAgain = false;

    void detect(const cv::Mat& gray, const CameraIntrinsics& k);
    bool align(std::size_t t, const cv::Mat& gray, const cv::Mat& guess, const CameraIntrinsics& k);
    bool alignOnce(std::size_t t, const cv::Mat& gray, const cv::Mat& guess, const CameraIntrinsics& k);
    double likeness(std::size_t t, const cv::Mat& gray);
    cv::Mat searchNear(std::size_t t, const cv::Mat& gray, const cv::Mat& last);
    const Reference* reference(std::size_t t);
};

const Reference* FrameTracker::Impl::reference(std::size_t t) {
    if (!references[t])
        references[t] = referenceOf(targets[t]);
    return references[t] ? &*references[t] : nullptr;
}

// Follows a target into this frame from a guess of its homography: draws its picture into the frame with
// the guess, with the frame's brightness and contrast, and lets pyramidal optical flow carry the picture's
// corners from that template onto the frame. Every frame is aligned with the picture itself, never with
// the frame before, so errors do not add up. Then a RANSAC homography and the pose from the inliers.
bool FrameTracker::Impl::align(std::size_t t, const cv::Mat& gray, const cv::Mat& guess,
                               const CameraIntrinsics& k) {
    // A template drawn far from where the tile is pulls the flow off by a few pixels, all the same way:
    // after a long step, draw it again where the step ended until a step is short.
    cv::Mat from = guess;
    for (int pass = 0; pass < kAlignPasses; ++pass) {
        if (!alignOnce(t, gray, from, k))
            return false;
        const double step = largestCornerShift(targets[t], from, states[t].homography);
        if (step < (pass == 0 ? kShortFirstStep : kSettledStep))
            return true;
        from = states[t].homography.clone();
    }
    states[t].followed = false;
    return false;
}

bool FrameTracker::Impl::alignOnce(std::size_t t, const cv::Mat& gray, const cv::Mat& guess,
                                   const CameraIntrinsics& k) {
    TargetState& s = states[t];
    s.followed = false;
    const Reference* ref = reference(t);
    if (!ref)
        return false;
    const TargetFeatures& target = targets[t];
    std::vector<cv::Point2f> quad;
    cv::perspectiveTransform(pictureCorners(target), quad, guess);
    const double scale =
        std::sqrt(std::max(1.0, cv::contourArea(quad)) / (target.pictureWidth * target.pictureHeight));
    int level = 0;
    while (level + 1 < kTemplateLevels && scale <= 1.0 / (1 << (level + 1)))
        ++level;
    const cv::Rect frameBox(0, 0, gray.cols, gray.rows);
    const cv::Rect roi = cv::boundingRect(outline(target, guess, kSearchMargin)) & frameBox;
    if (roi.width < 16 || roi.height < 16)
        return false;

    const double up = static_cast<double>(1 << level);
    const cv::Matx33d toRoi(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1), fromLevel(up, 0, 0, 0, up, 0, 0, 0, 1);
    const cv::Matx33d guessInRoi = toRoi * cv::Matx33d(guess);
    cv::Mat mask = cv::Mat::zeros(roi.size(), CV_8U);
    std::vector<cv::Point> inRoi;
    for (const auto& p : quad)
        inRoi.push_back(cv::Point(cvRound(p.x) - roi.x, cvRound(p.y) - roi.y));
    cv::fillConvexPoly(mask, inRoi, cv::Scalar(255));
    const cv::Mat seen = gray(roi);
    // The template: the picture in the frame's light on the tile, drawn over the frame's own pixels around
    // it.
    const std::size_t l = static_cast<std::size_t>(level);
    cv::Scalar seenMean, seenDev;
    cv::meanStdDev(seen, seenMean, seenDev, mask);
    const double gain = ref->deviations[l] > 1 ? seenDev[0] / ref->deviations[l] : 1.0;
    cv::Mat lit;
    ref->levels[l].convertTo(lit, -1, gain, seenMean[0] - gain * ref->means[l]);
    cv::Mat templ = seen.clone();
    cv::warpPerspective(lit, templ, cv::Mat(guessInRoi * fromLevel), roi.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);

    const std::vector<cv::Point2f>& picture = ref->corners[static_cast<std::size_t>(level)];
    std::vector<cv::Point2f> from, to;
    cv::perspectiveTransform(picture, from, cv::Mat(guessInRoi));
    std::vector<unsigned char> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(templ, seen, from, to, status, error, kFlowWindow, kFlowLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.03));
    std::vector<cv::Point2f> pairedPicture, pairedFrame;
    std::size_t inView = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const cv::Point2f p = to[i] + cv::Point2f(static_cast<float>(roi.x), static_cast<float>(roi.y));
        inView += roi.contains(cv::Point(cvRound(from[i].x) + roi.x, cvRound(from[i].y) + roi.y)) ? 1 : 0;
        if (status[i] && p.x >= 0 && p.y >= 0 && p.x < gray.cols && p.y < gray.rows) {
            pairedPicture.push_back(picture[i]);
            pairedFrame.push_back(p);
        }
    }
    if (pairedPicture.size() < static_cast<std::size_t>(kMinFollowed))
        return false;
    std::vector<unsigned char> inlier;
    const cv::Mat h = cv::findHomography(pairedPicture, pairedFrame, cv::RANSAC, 2.0, inlier, 500, 0.995);
    if (!plausibleHomography(h, target, gray.size()))
        return false;
    std::vector<cv::Point2f> keptPicture, keptFrame;
    for (std::size_t i = 0; i < inlier.size(); ++i) {
        if (inlier[i]) {
            keptPicture.push_back(pairedPicture[i]);
            keptFrame.push_back(pairedFrame[i]);
        }
    }
    // Most corners that should be in view must agree: a template dragged off its tile by fast motion keeps
    // a few chance agreements, and a miss is better than a wrong pose.
    if (keptPicture.size() < static_cast<std::size_t>(kMinFollowed) || keptPicture.size() * 5 < inView * 2)
        return false;
    const auto pose = poseFrom(target, keptPicture, keptFrame, k);
    if (!pose)
        return false;
    s.followed = true;
    s.homography = h;
    s.pose = *pose;
    return true;
}

// A tile that jumped further than the flow reaches: its picture, drawn where it last was at a quarter of
// the frame's resolution, is looked for around that place by correlation; the homography moved by the
// best offset is the next guess, or the last one when nothing there looks like the tile.
cv::Mat FrameTracker::Impl::searchNear(std::size_t t, const cv::Mat& gray, const cv::Mat& last) {
    const Reference* ref = reference(t);
    const TargetFeatures& target = targets[t];
    constexpr int kShrink = 4;
    const cv::Rect frameBox(0, 0, gray.cols, gray.rows);
    const cv::Rect tile = cv::boundingRect(outline(target, last, 0.0f)) & frameBox;
    const cv::Rect area = cv::boundingRect(outline(target, last, kJumpReach)) & frameBox;
    if (!ref || tile.width < 4 * kShrink || tile.height < 4 * kShrink || area.width <= tile.width ||
        area.height <= tile.height)
        return last;
    const double down = 1.0 / kShrink;
    const cv::Matx33d shrink(down, 0, 0, 0, down, 0, 0, 0, 1);
    const cv::Matx33d toTile(1, 0, -tile.x, 0, 1, -tile.y, 0, 0, 1);
    const double up = static_cast<double>(1 << (kTemplateLevels - 1));
    const cv::Matx33d fromLevel(up, 0, 0, 0, up, 0, 0, 0, 1);
    cv::Mat drawn, seen;
    cv::warpPerspective(ref->levels.back(), drawn, cv::Mat(shrink * toTile * cv::Matx33d(last) * fromLevel),
                        cv::Size(tile.width / kShrink, tile.height / kShrink), cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    cv::resize(gray(area), seen, cv::Size(area.width / kShrink, area.height / kShrink), 0, 0, cv::INTER_AREA);
    if (seen.cols < drawn.cols || seen.rows < drawn.rows)
        return last;
    cv::Mat score;
    cv::matchTemplate(seen, drawn, score, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
    if (best < kMinLikeness)
        return last;
    const double dx = at.x * kShrink + area.x - tile.x, dy = at.y * kShrink + area.y - tile.y;
    return cv::Mat(cv::Matx33d(1, 0, dx, 0, 1, dy, 0, 0, 1) * cv::Matx33d(last));
}

// How much the frame inside the target's outline looks like its picture drawn there with the homography:
// the correlation coefficient of the two, 1 for the same picture under any brightness and contrast.
double FrameTracker::Impl::likeness(std::size_t t, const cv::Mat& gray) {
    const Reference* ref = reference(t);
    const TargetFeatures& target = targets[t];
    const cv::Mat& h = states[t].homography;
    std::vector<cv::Point2f> quad;
    cv::perspectiveTransform(pictureCorners(target), quad, h);
    const cv::Rect roi = cv::boundingRect(quad) & cv::Rect(0, 0, gray.cols, gray.rows);
    if (!ref || roi.width < 8 || roi.height < 8)
        return 0;
    const double scale =
        std::sqrt(std::max(1.0, cv::contourArea(quad)) / (target.pictureWidth * target.pictureHeight));
    int level = 0;
    while (level + 1 < kTemplateLevels && scale <= 1.0 / (1 << (level + 1)))
        ++level;
    const double up = static_cast<double>(1 << level);
    const cv::Matx33d toRoi(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1), fromLevel(up, 0, 0, 0, up, 0, 0, 0, 1);
    cv::Mat drawn;
    cv::warpPerspective(ref->levels[static_cast<std::size_t>(level)], drawn,
                        cv::Mat(toRoi * cv::Matx33d(h) * fromLevel), roi.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    cv::Mat mask = cv::Mat::zeros(roi.size(), CV_8U);
    std::vector<cv::Point> inRoi;
    for (const auto& p : outline(target, cv::Mat(toRoi * cv::Matx33d(h)), -2.0f))
        inRoi.push_back(p);
    cv::fillConvexPoly(mask, inRoi, cv::Scalar(255));
    cv::Mat a, b;
    drawn.convertTo(a, CV_32F);
    gray(roi).convertTo(b, CV_32F);
    cv::Scalar meanA, devA, meanB, devB;
    cv::meanStdDev(a, meanA, devA, mask);
    cv::meanStdDev(b, meanB, devB, mask);
    const double area = cv::countNonZero(mask);
    if (area < 64 || devA[0] < 1 || devB[0] < 1)
        return 0;
    cv::Mat product = (a - meanA[0]).mul(b - meanB[0]);
    return cv::sum(product.setTo(0, ~mask))[0] / (area * devA[0] * devB[0]);
}

void FrameTracker::Impl::detect(const cv::Mat& gray, const CameraIntrinsics& k) {
    cv::Mat mask(gray.size(), CV_8U, cv::Scalar(255));
    int followed = 0;
    for (std::size_t t = 0; t < states.size(); ++t) {
        if (states[t].followed) {
            cv::fillConvexPoly(mask, outline(targets[t], states[t].homography, 8.0f), cv::Scalar(0));
            ++followed;
        }
    }
    if (followed >= options.maxTargets)
        return;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    orb->detectAndCompute(gray, mask, keypoints, descriptors);
    if (keypoints.size() < static_cast<std::size_t>(kMinMatches))
        return;
    // Ratio test against the best neighbour of another target: a feature that two targets share says
    // nothing about which one is in view.
    std::unordered_map<int, std::pair<std::vector<cv::Point2f>, std::vector<cv::Point2f>>> byTarget;
    for (int q = 0; q < descriptors.rows; ++q) {
        const DescriptorIndex::Neighbours n = index->nearest(descriptors.ptr(q));
        if (n.best < 0 || n.bestDistance > kMaxMatchDistance || n.bestDistance >= kRatio * n.otherDistance)
            continue;
        const int target = index->groupOf(n.best);
        if (states[static_cast<std::size_t>(target)].followed)
            continue;
        const auto& p = targets[static_cast<std::size_t>(target)]
                            .points[static_cast<std::size_t>(pointOf[static_cast<std::size_t>(n.best)])];
        auto& pairs = byTarget[target];
        pairs.first.emplace_back(p[0], p[1]);
        pairs.second.push_back(keypoints[static_cast<std::size_t>(q)].pt);
    }
    std::vector<std::pair<std::size_t, int>> candidates; // (matches, target)
    for (const auto& [target, pairs] : byTarget)
        if (pairs.first.size() >= static_cast<std::size_t>(kMinMatches))
            candidates.emplace_back(pairs.first.size(), target);
    std::sort(candidates.rbegin(), candidates.rend());
    for (const auto& [count, target] : candidates) {
        if (followed >= options.maxTargets)
            break;
        const std::size_t t = static_cast<std::size_t>(target);
        const auto& [picture, frame] = byTarget[target];
        std::vector<unsigned char> inlier;
        const cv::Mat h = cv::findHomography(picture, frame, cv::RANSAC, 4.0, inlier, 500, 0.995);
        if (!plausibleHomography(h, targets[t], gray.size()) ||
            std::count(inlier.begin(), inlier.end(), 1) < kMinInliers)
            continue;
        // The matched features place the tile to a pixel or two; aligning its picture places it exactly.
        // A new target must look like its picture where it is said to be: a wrong homography that a few
        // chance matches agree on does not.
        if (align(t, gray, h, k) && likeness(t, gray) < kMinLikeness)
            states[t].followed = false;
        if (states[t].followed) {
            states[t].motion.release();
            ++followed;
            detectAgain = true;
        }
    }
}

FrameTracker::FrameTracker(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FrameTracker::~FrameTracker() = default;

Result<std::unique_ptr<FrameTracker>> FrameTracker::create(const std::vector<TargetDataset>& datasets,
                                                           Options options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    std::set<std::string> names;
    std::size_t rows = 0;
    for (const TargetDataset& d : datasets)
        for (const TargetFeatures& t : d.targets)
            if (names.insert(t.name).second) {
                impl->targets.push_back(t);
                rows += t.points.size();
            }
    if (impl->targets.empty())
        return Error::of(Error::Kind::BadData, "The tracker has no targets to look for.");
    std::vector<std::uint8_t> all;
    std::vector<int> owner;
    all.reserve(rows * TargetDataset::kDescriptorBytes);
    owner.reserve(rows);
    impl->pointOf.reserve(rows);
    for (std::size_t t = 0; t < impl->targets.size(); ++t) {
        const TargetFeatures& target = impl->targets[t];
        all.insert(all.end(), target.descriptors.begin(), target.descriptors.end());
        for (std::size_t p = 0; p < target.points.size(); ++p) {
            owner.push_back(static_cast<int>(t));
            impl->pointOf.push_back(static_cast<int>(p));
        }
    }
    impl->index = std::make_unique<DescriptorIndex>(std::move(all), std::move(owner));
    impl->states.resize(impl->targets.size());
    impl->references.resize(impl->targets.size());
    return std::unique_ptr<FrameTracker>(new FrameTracker(std::move(impl)));
}

void FrameTracker::setIntrinsics(const CameraIntrinsics& camera) {
    impl_->camera = camera;
}

std::size_t FrameTracker::targetCount() const {
    return impl_->targets.size();
}

void setVisionThreads(int threads) {
    // OpenCV runs its loops sequentially with 0.
    cv::setNumThreads(threads <= 1 ? 0 : threads);
}

TrackingResult FrameTracker::track(const CameraFrame& frame) {
    Impl& d = *impl_;
    TrackingResult result;
    result.frame = frame;
    if (frame.isEmpty())
        return result;
    const cv::Mat gray = grayOf(frame);
    const CameraIntrinsics k = d.camera ? *d.camera : CameraIntrinsics::defaultFor(frame.width, frame.height);
    for (std::size_t t = 0; t < d.states.size(); ++t) {
        TargetState& s = d.states[t];
        if (!s.followed)
            continue;
        // Where the tile would be if it kept moving as it did between the last two frames.
        const cv::Mat before = s.homography.clone();
        const cv::Mat guess = s.motion.empty() ? before : cv::Mat(s.motion * before);
        if (d.align(t, gray, guess, k) || (!s.motion.empty() && d.align(t, gray, before, k)) ||
            d.align(t, gray, d.searchNear(t, gray, before), k)) {
            s.motion = s.homography * before.inv();
        } else {
            s.motion.release();
            d.detectAgain = true;
        }
    }
    const bool anyFollowed =
        std::any_of(d.states.begin(), d.states.end(), [](const TargetState& s) { return s.followed; });
    if (!anyFollowed || d.detectAgain || d.frameCounter % d.options.detectionInterval == 0) {
        d.detectAgain = false;
        d.detect(gray, k);
    }

    std::vector<std::size_t> seen;
    for (std::size_t t = 0; t < d.states.size(); ++t) {
        TargetState& s = d.states[t];
        if (s.followed) {
            s.unseenFrames = 0;
            if (!s.found) {
                s.found = true;
                s.foundOrder = d.nextFoundOrder++;
                result.found.push_back(d.targets[t].name);
            }
            seen.push_back(t);
        } else if (s.found && ++s.unseenFrames >= d.options.lostAfterFrames) {
            s.found = false;
            result.lost.push_back(d.targets[t].name);
        }
    }
    std::sort(seen.begin(), seen.end(),
              [&](std::size_t a, std::size_t b) { return d.states[a].foundOrder < d.states[b].foundOrder; });
    for (std::size_t t : seen)
        result.seen.push_back({d.targets[t].name, d.states[t].pose});
    ++d.frameCounter;
    return result;
}

} // namespace tromo::platform
