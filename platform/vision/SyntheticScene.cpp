#include "platform/vision/SyntheticScene.h"

#include "platform/vision/SyntheticScenario.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace tromo::platform {

namespace {

using namespace synthetic;

// Samples across a tile's face for its visible share: 40 x 40 gives the share to a quarter of a percent.
constexpr int kVisibilitySamples = 40;
// Sub-pixel bits for anti-aliased polygons.
constexpr int kPolygonShift = 4;

struct Pose {
    cv::Vec3d position;
    cv::Matx33d rotation;
};

// Linear position and geodesic (slerp) rotation between the keyframes around `index`; held before the
// first and after the last.
Pose poseAt(const std::vector<PoseKey>& keys, int index) {
    auto next = std::upper_bound(keys.begin(), keys.end(), index,
                                 [](int i, const PoseKey& key) { return i < key.frame; });
    Pose pose;
    if (next == keys.begin() || next == keys.end()) {
        const PoseKey& held = next == keys.begin() ? keys.front() : keys.back();
        pose.position = held.position;
        cv::Rodrigues(held.rotation, pose.rotation);
        return pose;
    }
    const PoseKey& a = *(next - 1);
    const PoseKey& b = *next;
    const double s = static_cast<double>(index - a.frame) / (b.frame - a.frame);
    pose.position = a.position * (1 - s) + b.position * s;
    cv::Matx33d ra, rb, step;
    cv::Rodrigues(a.rotation, ra);
    cv::Rodrigues(b.rotation, rb);
    cv::Vec3d between;
    cv::Rodrigues(ra.t() * rb, between);
    cv::Rodrigues(between * s, step);
    pose.rotation = ra * step;
    return pose;
}

// A tile placed in one frame: where its corners and covers land, and whether it is drawn.
struct Placement {
    int tile = 0;
    cv::Vec3d position;
    cv::Matx33d rotation;
    cv::Matx33d homography; // tile metric plane (x, y) to picture pixels
    std::vector<cv::Point2d> corners;
    bool drawn = false;
};

std::vector<cv::Point2d> project(const cv::Matx33d& homography, const std::vector<cv::Point2d>& points) {
    std::vector<cv::Point2d> out;
    out.reserve(points.size());
    for (const auto& p : points) {
        const cv::Vec3d q = homography * cv::Vec3d(p.x, p.y, 1);
        out.push_back({q[0] / q[2], q[1] / q[2]});
    }
    return out;
}

// A polygon in single precision wound so that its signed (shoelace) area is positive, as the overlap
// below expects; far points of a polygon that leaves the picture are clamped so they stay representable.
std::vector<cv::Point2f> counterClockwise(const std::vector<cv::Point2d>& outline) {
    std::vector<cv::Point2f> out;
    for (const auto& p : outline)
        out.emplace_back(static_cast<float>(std::clamp(p.x, -1e5, 1e5)),
                         static_cast<float>(std::clamp(p.y, -1e5, 1e5)));
    if (cv::contourArea(out, true) < 0)
        std::reverse(out.begin(), out.end());
    return out;
}

// The area two convex polygons share, both wound as counterClockwise() gives them: `subject` clipped by
// each edge of `clip` in turn.
double overlapArea(const std::vector<cv::Point2f>& subject, const std::vector<cv::Point2f>& clip) {
    std::vector<cv::Point2d> inside(subject.begin(), subject.end());
    for (std::size_t e = 0; e < clip.size() && !inside.empty(); ++e) {
        const cv::Point2d a = clip[e], b = clip[(e + 1) % clip.size()];
        const auto side = [&](cv::Point2d p) { return (b - a).cross(p - a); };
        std::vector<cv::Point2d> kept;
        for (std::size_t i = 0; i < inside.size(); ++i) {
            const cv::Point2d p = inside[i], q = inside[(i + 1) % inside.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                kept.push_back(p);
            if ((sp >= 0) != (sq >= 0))
                kept.push_back(p + (q - p) * (sp / (sp - sq)));
        }
        inside = std::move(kept);
    }
    double twice = 0;
    for (std::size_t i = 0; i < inside.size(); ++i)
        twice += inside[i].cross(inside[(i + 1) % inside.size()]);
    return std::abs(twice) / 2;
}

void fillPolygon(cv::Mat& image, const std::vector<cv::Point2d>& outline, const cv::Scalar& colour) {
    std::vector<cv::Point> fixed;
    const double scale = 1 << kPolygonShift;
    for (const auto& p : outline) {
        // Far points of a polygon that leaves the picture are clamped so the fixed-point coordinates fit.
        const double x = std::clamp(p.x, -1e5, 1e5), y = std::clamp(p.y, -1e5, 1e5);
        fixed.emplace_back(cvRound(x * scale), cvRound(y * scale));
    }
    cv::fillPoly(image, std::vector<std::vector<cv::Point>>{fixed}, colour, cv::LINE_AA, kPolygonShift);
}

class SyntheticSceneImpl final : public SyntheticScene {
public:
    explicit SyntheticSceneImpl(Scenario scenario) : s_(std::move(scenario)) {}

    int width() const override { return s_.width; }
    int height() const override { return s_.height; }
    double frameRate() const override { return s_.frameRate; }
    int frameCount() const override { return s_.frameCount; }
    CameraIntrinsics intrinsics() const override { return s_.intrinsics; }

    SyntheticFrame render(int index) const override {
        index = std::clamp(index, 0, s_.frameCount - 1);
        std::vector<Placement> placements = place(index);
        cv::Mat picture = s_.background.clone();
        // Far to near, each tile's covers right after it, so a nearer tile hides a farther tile's covers.
        for (const Placement& placement : placements) {
            if (!placement.drawn)
                continue;
            drawTile(picture, placement);
            for (const Cover& cover : tileCovers(placement, index))
                fillPolygon(picture, cover.outline, cover.colour);
        }
        for (const Cover& cover : s_.covers)
            if (!cover.tile && cover.frames.contains(index))
                fillPolygon(picture, cover.outline, cover.colour);
        applyEffects(picture, index);

        SyntheticFrame out;
        out.truth = truthOf(placements, index);
        cv::cvtColor(picture, picture, cv::COLOR_BGR2RGB);
        out.frame.width = s_.width;
        out.frame.height = s_.height;
        out.frame.format = PixelFormat::Rgb8;
        out.frame.pixels = std::make_shared<const std::vector<std::uint8_t>>(
            picture.data, picture.data + picture.total() * picture.elemSize());
        out.frame.timestamp = index / s_.frameRate;
        out.frame.index = index;
        return out;
    }

private:
    // Every tile's pose in this frame, sorted far to near by the depth of its centre.
    std::vector<Placement> place(int index) const {
        const auto& k = s_.intrinsics;
        const cv::Matx33d camera(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
        std::vector<Placement> placements;
        for (std::size_t t = 0; t < s_.tiles.size(); ++t) {
            const Tile& tile = s_.tiles[t];
            Placement p;
            p.tile = static_cast<int>(t);
            const Pose pose = poseAt(tile.keys, index);
            p.position = pose.position;
            p.rotation = pose.rotation;
            if (!s_.table.empty()) {
                const Pose table = poseAt(s_.table, index);
                p.position = table.rotation * pose.position + table.position;
                p.rotation = table.rotation * pose.rotation;
            }
            const auto& r = p.rotation;
            p.homography = camera * cv::Matx33d(r(0, 0), r(0, 1), p.position[0], r(1, 0), r(1, 1),
                                                p.position[1], r(2, 0), r(2, 1), p.position[2]);
            const double w = tile.width / 2, h = tile.height / 2;
            // A tile is drawn only when its whole face is ahead of the camera: a face that reaches behind
            // it has no single picture under a pinhole projection.
            p.drawn = true;
            for (const auto& corner :
                 {cv::Vec3d(-w, -h, 0), cv::Vec3d(w, -h, 0), cv::Vec3d(w, h, 0), cv::Vec3d(-w, h, 0)})
                p.drawn = p.drawn && (p.rotation * corner + p.position)[2] > 1e-3 * tile.width;
            p.corners = project(p.homography, {{-w, -h}, {w, -h}, {w, h}, {-w, h}});
            placements.push_back(std::move(p));
        }
        std::stable_sort(placements.begin(), placements.end(), [](const Placement& a, const Placement& b) {
            return a.position[2] > b.position[2];
        });
        return placements;
    }

    // The covers on this tile in this frame, in picture pixels.
    std::vector<Cover> tileCovers(const Placement& placement, int index) const {
        const Tile& tile = s_.tiles[static_cast<std::size_t>(placement.tile)];
        std::vector<Cover> out;
        for (const Cover& cover : s_.covers) {
            if (cover.tile != placement.tile || !cover.frames.contains(index))
                continue;
            std::vector<cv::Point2d> metric;
            for (const auto& f : cover.outline)
                metric.push_back({(f.x - 0.5) * tile.width, (f.y - 0.5) * tile.height});
            Cover placed = cover;
            placed.outline = project(placement.homography, metric);
            out.push_back(std::move(placed));
        }
        return out;
    }

    void drawTile(cv::Mat& picture, const Placement& placement) const {
        const Tile& tile = s_.tiles[static_cast<std::size_t>(placement.tile)];
        const cv::Rect frameRect(0, 0, picture.cols, picture.rows);
        // The corners' bounds, clamped to just past the picture (corners of a near tile may lie far out),
        // and widened by the pixels the anti-aliased edge touches.
        double left = picture.cols + 1.0, top = picture.rows + 1.0, right = -1, bottom = -1;
        for (const auto& c : placement.corners) {
            left = std::min(left, std::max(c.x, -1.0));
            right = std::max(right, std::min(c.x, picture.cols + 1.0));
            top = std::min(top, std::max(c.y, -1.0));
            bottom = std::max(bottom, std::min(c.y, picture.rows + 1.0));
        }
        const cv::Point topLeft(static_cast<int>(std::floor(left)) - 2,
                                static_cast<int>(std::floor(top)) - 2);
        const cv::Point bottomRight(static_cast<int>(std::ceil(right)) + 3,
                                    static_cast<int>(std::ceil(bottom)) + 3);
        const cv::Rect roi = cv::Rect(topLeft, bottomRight) & frameRect;
        if (roi.empty())
            return;

        // The pyramid level closest above the tile's size on screen, so a far tile is not aliased.
        const double onScreen = std::sqrt(std::abs(cv::contourArea(std::vector<cv::Point2f>(
                                    placement.corners.begin(), placement.corners.end())))) /
                                std::sqrt(static_cast<double>(tile.pyramid[0].total()));
        std::size_t level = 0;
        while (level + 1 < tile.pyramid.size() && std::ldexp(1.0, -static_cast<int>(level + 1)) >= onScreen)
            ++level;
        const cv::Mat& source = tile.pyramid[level];

        // Source pixel centres (OpenCV's convention: pixel i covers [i - 0.5, i + 0.5]) to tile metric.
        const double sx = tile.width / source.cols, sy = tile.height / source.rows;
        const cv::Matx33d toMetric(sx, 0, sx * 0.5 - tile.width / 2, 0, sy, sy * 0.5 - tile.height / 2, 0, 0,
                                   1);
        const cv::Matx33d shift(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
        const cv::Matx33d warp = shift * placement.homography * toMetric;

        cv::Mat face, coverage;
        cv::warpPerspective(source, face, warp, roi.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        // The warped mask is half on at the face's true edge, which anti-aliases the outline.
        cv::warpPerspective(cv::Mat(source.size(), CV_8U, cv::Scalar(255)), coverage, warp, roi.size(),
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::Mat target = picture(roi);
        for (int y = 0; y < roi.height; ++y) {
            auto* out = target.ptr<cv::Vec3b>(y);
            const auto* in = face.ptr<cv::Vec3b>(y);
            const auto* alpha = coverage.ptr<std::uint8_t>(y);
            for (int x = 0; x < roi.width; ++x) {
                const int a = alpha[x];
                if (a == 0)
                    continue;
                // Interpolating against the black border leaves the face premultiplied by its coverage.
                for (int c = 0; c < 3; ++c)
                    out[x][c] = static_cast<std::uint8_t>(
                        std::min(255, in[x][c] + (out[x][c] * (255 - a) + 127) / 255));
            }
        }
    }

    void applyEffects(cv::Mat& picture, int index) const {
        // Light falls on the scene, the lens blurs it, the sensor adds noise: always in that order.
        for (const Lighting& light : s_.lighting)
            if (light.frames.contains(index))
                picture.convertTo(picture, CV_8UC3, light.gain, light.offset);
        for (const Blur& blur : s_.blurs)
            if (blur.frames.contains(index) && blur.sigma > 0)
                cv::GaussianBlur(picture, picture, cv::Size(), blur.sigma);
        for (const Noise& noise : s_.noises) {
            if (!noise.frames.contains(index) || noise.sigma <= 0)
                continue;
            cv::RNG rng(noise.stream * 7919u + static_cast<std::uint64_t>(index) + 1);
            cv::Mat grain(picture.size(), CV_16SC3);
            rng.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(noise.sigma));
            cv::Mat sum;
            picture.convertTo(sum, CV_16SC3);
            sum += grain;
            sum.convertTo(picture, CV_8UC3);
        }
    }

    // The truth of every tile whose centre is ahead of the camera. The visible share is sampled over the
    // tile's face: a sample counts when it lands inside the picture and under no nearer tile or cover.
    // The truths come in the order the scenario lists its tiles.
    std::vector<TargetTruth> truthOf(const std::vector<Placement>& placements, int index) const {
        std::vector<std::pair<int, TargetTruth>> truths;
        const double right = s_.width - 0.5, bottom = s_.height - 0.5;
        for (std::size_t i = 0; i < placements.size(); ++i) {
            const Placement& p = placements[i];
            if (p.position[2] <= 0)
                continue;
            const Tile& tile = s_.tiles[static_cast<std::size_t>(p.tile)];
            TargetTruth truth;
            truth.target = tile.name;
            cv::Vec3d rvec;
            cv::Rodrigues(p.rotation, rvec);
            truth.pose.rotation = {rvec[0], rvec[1], rvec[2]};
            truth.pose.translation = {p.position[0], p.position[1], p.position[2]};
            if (p.drawn) {
                const auto occluders = occludersOf(placements, i, index);
                int visible = 0;
                std::vector<cv::Point2d> samples;
                for (int v = 0; v < kVisibilitySamples; ++v)
                    for (int u = 0; u < kVisibilitySamples; ++u)
                        samples.push_back({((u + 0.5) / kVisibilitySamples - 0.5) * tile.width,
                                           ((v + 0.5) / kVisibilitySamples - 0.5) * tile.height});
                for (const auto& q : project(p.homography, samples)) {
                    if (q.x < -0.5 || q.y < -0.5 || q.x > right || q.y > bottom)
                        continue;
                    const bool hidden =
                        std::any_of(occluders.begin(), occluders.end(), [&](const auto& outline) {
                            return cv::pointPolygonTest(outline, cv::Point2f(q), false) >= 0;
                        });
                    visible += hidden ? 0 : 1;
                }
                truth.visibleFraction =
                    static_cast<double>(visible) / (kVisibilitySamples * kVisibilitySamples);
                const bool cornersIn = std::all_of(p.corners.begin(), p.corners.end(), [&](const auto& c) {
                    return c.x >= -0.5 && c.y >= -0.5 && c.x <= right && c.y <= bottom;
                });
                const std::vector<cv::Point2f> face = counterClockwise(p.corners);
                // A shape that only grazes the face, by less than a pixel, covers nothing a camera shows.
                const bool covered =
                    std::any_of(occluders.begin(), occluders.end(),
                                [&](const auto& outline) { return overlapArea(face, outline) >= 1.0; });
                truth.fullyInView = cornersIn && !covered;
            }
            truths.emplace_back(p.tile, std::move(truth));
        }
        std::sort(truths.begin(), truths.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<TargetTruth> out;
        for (auto& truth : truths)
            out.push_back(std::move(truth.second));
        return out;
    }

    // What is drawn over placement `i`: nearer drawn tiles, covers on it or on nearer tiles, and covers
    // fixed in the picture.
    std::vector<std::vector<cv::Point2f>> occludersOf(const std::vector<Placement>& placements, std::size_t i,
                                                      int index) const {
        std::vector<std::vector<cv::Point2f>> out;
        auto add = [&](const std::vector<cv::Point2d>& outline) { out.push_back(counterClockwise(outline)); };
        for (std::size_t j = i; j < placements.size(); ++j) {
            if (!placements[j].drawn)
                continue;
            if (j > i)
                add(placements[j].corners);
            for (const Cover& cover : tileCovers(placements[j], index))
                add(cover.outline);
        }
        for (const Cover& cover : s_.covers)
            if (!cover.tile && cover.frames.contains(index))
                add(cover.outline);
        return out;
    }

    Scenario s_;
};

} // namespace

Result<std::unique_ptr<SyntheticScene>> SyntheticScene::load(const std::string& scenarioPath) {
    // OpenCV reports impossible arguments by throwing; none should reach here after the checks above,
    // but a throw must not leave this function.
    try {
        Result<Scenario> scenario = readScenario(scenarioPath);
        if (!scenario.ok())
            return scenario.error();
        return std::unique_ptr<SyntheticScene>(
            std::make_unique<SyntheticSceneImpl>(std::move(scenario).value()));
    } catch (const cv::Exception& e) {
        return Error::of(Error::Kind::BadData,
                         "The synthetic scenario could not be prepared: " + scenarioPath, e.what());
    }
}

} // namespace tromo::platform
