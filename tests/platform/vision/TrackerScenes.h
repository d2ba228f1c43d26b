#pragma once

// Scripted tile sequences for the tracker's tests and benchmarks: tiles of the content pack on a grid, the
// group drifting and coming closer, each tile tilting on its own by up to 40 degrees and turning in its
// plane, one tile partly covered for a while, one leaving the picture and coming back, and frames that show
// no tile at the start and at the end.

#include "platform/vision/SyntheticScene.h"
#include "platform/vision/TargetTracker.h"
#include "tools/TileViews.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tromo::testing {

struct SceneScript {
    int tiles = 1; // 1 to 12, on a grid that fits the picture
    int frames = 90;
    bool emptyEnds = true; // four frames without tiles before and after
    bool coverAndLeave = true;
    std::size_t firstPicture = 0;
};

inline platform::CameraIntrinsics sceneCamera() {
    return platform::CameraIntrinsics::defaultFor(640, 480);
}

// Rodrigues vector of Rz(c) * Ry(b) * Rx(a), angles in degrees.
inline std::array<double, 3> rotationOf(double a, double b, double c) {
    const double k = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(a * k), sa = std::sin(a * k), cb = std::cos(b * k), sb = std::sin(b * k),
                 cc = std::cos(c * k), sc = std::sin(c * k);
    const double r[3][3] = {{cc * cb, cc * sb * sa - sc * ca, cc * sb * ca + sc * sa},
                            {sc * cb, sc * sb * sa + cc * ca, sc * sb * ca - cc * sa},
                            {-sb, cb * sa, cb * ca}};
    const double trace = r[0][0] + r[1][1] + r[2][2];
    const double angle = std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0));
    if (angle < 1e-9)
        return {0, 0, 0};
    const double s = angle / (2 * std::sin(angle));
    return {(r[2][1] - r[1][2]) * s, (r[0][2] - r[2][0]) * s, (r[1][0] - r[0][1]) * s};
}

inline std::vector<tools::TilePlacement> placementsAt(const SceneScript& script, int frame) {
    std::vector<tools::TilePlacement> tiles;
    if (script.emptyEnds && (frame < 4 || frame >= script.frames - 4))
        return tiles;
    const int columns = script.tiles == 1 ? 1 : script.tiles <= 4 ? 2 : 4;
    const int rows = (script.tiles + columns - 1) / columns;
    const double depth = columns == 1 ? 2.4 : columns == 2 ? 4.4 : 5.6;
    const double t = frame / 30.0;
    const double driftX = 0.08 * depth * std::sin(2.1 * t), driftY = 0.05 * depth * std::cos(1.7 * t);
    const double closer = 1.0 + 0.08 * std::sin(1.3 * t);
    for (int i = 0; i < script.tiles; ++i) {
        const int column = i % columns, row = i / columns;
        tools::TilePlacement tile;
        tile.picture = script.firstPicture + static_cast<std::size_t>(i);
        const double phase = 0.9 * i;
        tile.pose.rotation = rotationOf(30.0 * std::sin(1.9 * t + phase), 22.0 * std::cos(1.4 * t + phase),
                                        12.0 * std::sin(0.8 * t + phase));
        double x = (column - (columns - 1) / 2.0) * 1.25 + driftX;
        const double y = (row - (rows - 1) / 2.0) * 1.5 + driftY;
        if (script.coverAndLeave && i == script.tiles - 1) {
            // Leaves to the right from frame 40, is gone by about frame 52, back from frame 64 on.
            const double away = frame < 40   ? 0
                                : frame < 52 ? (frame - 40) / 12.0
                                : frame < 64 ? 1
                                : frame < 76 ? (76 - frame) / 12.0
                                             : 0;
            x += away * 1.2 * depth;
        }
        if (script.coverAndLeave && i == 0 && frame >= 20 && frame < 34)
            tile.coveredFraction = 0.3;
        tile.pose.translation = {x, y, depth * closer};
        tiles.push_back(tile);
    }
    return tiles;
}

inline std::vector<platform::SyntheticFrame> renderScript(const tools::TileViews& views,
                                                          const SceneScript& script) {
    std::vector<platform::SyntheticFrame> frames;
    for (int f = 0; f < script.frames; ++f) {
        platform::SyntheticFrame frame =
            views.render(placementsAt(script, f), 640, 480, sceneCamera(), 100u + static_cast<unsigned>(f));
        frame.frame.index = f;
        frame.frame.timestamp = f / 30.0;
        frames.push_back(std::move(frame));
    }
    return frames;
}

// How a tracker did on a sequence, against the scene's truth.
struct SceneScore {
    int targetFrames = 0;      // frames of a target fully in view, after its first three such frames
    int foundFrames = 0;       // of those, the frames it was reported in
    int lateFinds = 0;         // times a target came fully into view and was not reported within 3 frames
    int poses = 0;             // reports of a target that is in view
    int goodPoses = 0;         // of those, within 5 % of the tile's width and 2 degrees
    int emptyFrameReports = 0; // targets reported on frames that show no tile
    int strayReports = 0;      // reports of a target not in the picture at all
    int lateLosses = 0;        // times a target left the picture and was not lost within 5 frames

    double foundShare() const { return targetFrames ? static_cast<double>(foundFrames) / targetFrames : 1.0; }
    double goodPoseShare() const { return poses ? static_cast<double>(goodPoses) / poses : 1.0; }
};

// Angle in degrees between two rotations given as Rodrigues vectors.
inline double angleBetween(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const auto matrix = [](const std::array<double, 3>& v) {
        const double angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        std::array<std::array<double, 3>, 3> r{};
        const double x = angle > 0 ? v[0] / angle : 0, y = angle > 0 ? v[1] / angle : 0,
                     z = angle > 0 ? v[2] / angle : 0;
        const double c = std::cos(angle), s = std::sin(angle), C = 1 - c;
        r = {{{c + x * x * C, x * y * C - z * s, x * z * C + y * s},
              {y * x * C + z * s, c + y * y * C, y * z * C - x * s},
              {z * x * C - y * s, z * y * C + x * s, c + z * z * C}}};
        return r;
    };
    const auto ra = matrix(a), rb = matrix(b);
    double trace = 0; // trace of ra * rb^T
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            trace += ra[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                     rb[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
}

// `tileWidth`: the tiles' printed width in the unit of the poses.
inline SceneScore scoreOf(const std::vector<platform::SyntheticFrame>& frames,
                          const std::vector<platform::TrackingResult>& results, double tileWidth = 1.0) {
    SceneScore score;
    std::map<std::string, int> inViewSince; // first frame of the current run fully in view
    std::map<std::string, bool> reportedInRun;
    std::map<std::string, int> leftAt; // frame a found target left the picture, until it is lost
    std::set<std::string> found;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int frame = static_cast<int>(f);
        const auto& truth = frames[f].truth;
        const auto& result = results[f];
        std::map<std::string, const platform::TargetTruth*> visible;
        for (const auto& t : truth)
            if (t.visibleFraction > 0)
                visible[t.target] = &t;
        std::set<std::string> seen;
        for (const auto& s : result.seen) {
            seen.insert(s.name);
            if (visible.empty())
                ++score.emptyFrameReports;
            const auto it = visible.find(s.name);
            if (it == visible.end()) {
                ++score.strayReports;
                continue;
            }
            ++score.poses;
            const auto& p = it->second->pose;
            const double dx = s.pose.translation[0] - p.translation[0],
                         dy = s.pose.translation[1] - p.translation[1],
                         dz = s.pose.translation[2] - p.translation[2];
            if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 0.05 * tileWidth &&
                angleBetween(s.pose.rotation, p.rotation) <= 2.0)
                ++score.goodPoses;
        }
        for (const auto& name : result.found)
            found.insert(name);
        for (const auto& name : result.lost) {
            found.erase(name);
            leftAt.erase(name);
        }
        for (const auto& t : truth) {
            if (!t.fullyInView) {
                inViewSince.erase(t.target);
                continue;
            }
            if (!inViewSince.count(t.target)) {
                inViewSince[t.target] = frame;
                reportedInRun[t.target] = false;
            }
            const int since = frame - inViewSince[t.target];
            if (seen.count(t.target) && since <= 3)
                reportedInRun[t.target] = true;
            if (since == 3 && !reportedInRun[t.target])
                ++score.lateFinds;
            if (since >= 3) {
                ++score.targetFrames;
                score.foundFrames += seen.count(t.target) ? 1 : 0;
            }
        }
        for (auto it = inViewSince.begin(); it != inViewSince.end();) {
            const bool present =
                std::any_of(truth.begin(), truth.end(), [&](const auto& t) { return t.target == it->first; });
            it = present ? std::next(it) : inViewSince.erase(it);
        }
        for (const auto& name : found)
            if (!visible.count(name) && !leftAt.count(name))
                leftAt[name] = frame;
        for (auto it = leftAt.begin(); it != leftAt.end();) {
            if (visible.count(it->first)) {
                it = leftAt.erase(it);
            } else if (frame - it->second >= 5) {
                ++score.lateLosses;
                it = leftAt.erase(it);
            } else {
                ++it;
            }
        }
    }
    return score;
}

} // namespace tromo::testing
