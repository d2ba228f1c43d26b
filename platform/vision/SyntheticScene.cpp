#include "platform/vision/SyntheticScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <sstream>

namespace tromo::platform {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// Bounds past which a scenario is a mistake rather than a scene: they keep a typo from asking for a
// gigapixel frame or a million tiles.
constexpr int kMaxFrameSide = 4096;
constexpr int kMaxFrameCount = 100000;
constexpr int kMaxTiles = 64;
constexpr int kMaxKeyframes = 10000;
constexpr int kMaxPictureSide = 8192;
constexpr double kMaxCoordinate = 1e6;

// Samples across a tile's face for its visible share: 40 x 40 gives the share to a quarter of a percent.
constexpr int kVisibilitySamples = 40;
// Points on a covering ellipse.
constexpr int kEllipsePoints = 48;
// Sub-pixel bits for anti-aliased polygons.
constexpr int kPolygonShift = 4;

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

// The longer side of a PNG from its header, or none for another kind of file. A small PNG can declare a
// huge picture; reading the header first keeps such a file from being decoded into gigabytes.
std::optional<long> pngSide(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header))
        return std::nullopt;
    const auto bigEndian = [&](int at) {
        return (long{header[at]} << 24) | (long{header[at + 1]} << 16) | (long{header[at + 2]} << 8) |
               long{header[at + 3]};
    };
    return std::max(bigEndian(16), bigEndian(20));
}

// Reads a scenario document without throwing: the first thing that is not what it must be is kept as the
// failure, with the path of the field, and the rest of the reading is skipped by the callers' checks.
class ScenarioReader {
public:
    explicit ScenarioReader(fs::path baseDir) : baseDir_(std::move(baseDir)) {}

    bool failed() const { return failure_.has_value(); }
    const Error& failure() const { return *failure_; }

    void fail(Error::Kind kind, const std::string& where, const std::string& what) {
        if (!failure_)
            failure_ = Error::of(kind, "The synthetic scenario is not usable: " + where + " " + what);
    }

    const json* member(const json& object, const std::string& key, const std::string& where, bool required) {
        if (!object.is_object()) {
            fail(Error::Kind::BadData, where, "must be an object");
            return nullptr;
        }
        const auto found = object.find(key);
        if (found == object.end() || found->is_null()) {
            if (required)
                fail(Error::Kind::BadData, join(where, key), "is missing");
            return nullptr;
        }
        return &*found;
    }

    double number(const json& object, const std::string& key, const std::string& where, double fallback,
                  double low, double high, bool required = false) {
        const json* value = member(object, key, where, required);
        if (!value)
            return fallback;
        return checkNumber(*value, join(where, key), low, high).value_or(fallback);
    }

    int integer(const json& object, const std::string& key, const std::string& where, int fallback, int low,
                int high, bool required = false) {
        const json* value = member(object, key, where, required);
        if (!value)
            return fallback;
        if (!value->is_number_integer()) {
            fail(Error::Kind::BadData, join(where, key), "must be a whole number");
            return fallback;
        }
        const auto n = value->get<long long>();
        if (n < low || n > high) {
            fail(Error::Kind::BadData, join(where, key),
                 "must lie between " + std::to_string(low) + " and " + std::to_string(high));
            return fallback;
        }
        return static_cast<int>(n);
    }

    std::optional<double> checkNumber(const json& value, const std::string& where, double low, double high) {
        if (!value.is_number()) {
            fail(Error::Kind::BadData, where, "must be a number");
            return std::nullopt;
        }
        const double n = value.get<double>();
        if (!std::isfinite(n) || n < low || n > high) {
            fail(Error::Kind::BadData, where,
                 "must lie between " + shortNumber(low) + " and " + shortNumber(high));
            return std::nullopt;
        }
        return n;
    }

    // A list of exactly `count` numbers within [low, high].
    std::vector<double> numbers(const json& object, const std::string& key, const std::string& where,
                                std::size_t count, double low, double high, bool required) {
        const json* value = member(object, key, where, required);
        if (!value)
            return {};
        if (!value->is_array() || value->size() != count) {
            fail(Error::Kind::BadData, join(where, key),
                 "must be a list of " + std::to_string(count) + " numbers");
            return {};
        }
        std::vector<double> out;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(
                checkNumber((*value)[i], join(where, key) + "[" + std::to_string(i) + "]", low, high)
                    .value_or(0));
        return out;
    }

    const json* list(const json& object, const std::string& key, const std::string& where,
                     std::size_t maxSize, bool required) {
        const json* value = member(object, key, where, required);
        if (!value)
            return nullptr;
        if (!value->is_array()) {
            fail(Error::Kind::BadData, join(where, key), "must be a list");
            return nullptr;
        }
        if (value->size() > maxSize) {
            fail(Error::Kind::BadData, join(where, key),
                 "has more than " + std::to_string(maxSize) + " entries");
            return nullptr;
        }
        return value;
    }

    std::optional<std::string> text(const json& object, const std::string& key, const std::string& where,
                                    bool required) {
        const json* value = member(object, key, where, required);
        if (!value)
            return std::nullopt;
        if (!value->is_string() || value->get<std::string>().empty()) {
            fail(Error::Kind::BadData, join(where, key), "must be a non-empty text");
            return std::nullopt;
        }
        return value->get<std::string>();
    }

    // A picture named relative to the scenario file, as BGR.
    cv::Mat picture(const std::string& relative, const std::string& where) {
        const fs::path path = baseDir_ / relative;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            fail(Error::Kind::NotFound, where, "names a picture that does not exist: " + path.string());
            return {};
        }
        if (const auto side = pngSide(path); side && *side > kMaxPictureSide) {
            fail(Error::Kind::BadData, where,
                 "names a picture larger than " + std::to_string(kMaxPictureSide) +
                     " pixels a side: " + path.string());
            return {};
        }
        cv::Mat image = cv::imread(path.string(), cv::IMREAD_COLOR);
        if (image.empty()) {
            fail(Error::Kind::BadData, where,
                 "names a file that is not a readable picture: " + path.string());
            return {};
        }
        if (image.cols > kMaxPictureSide || image.rows > kMaxPictureSide) {
            fail(Error::Kind::BadData, where,
                 "names a picture larger than " + std::to_string(kMaxPictureSide) +
                     " pixels a side: " + path.string());
            return {};
        }
        return image;
    }

    static std::string join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

private:
    static std::string shortNumber(double n) {
        std::ostringstream out;
        out << n;
        return out.str();
    }

    fs::path baseDir_;
    std::optional<Error> failure_;
};

cv::Mat generatedBackground(int width, int height, std::uint64_t seed) {
    // Soft colour fields with thin strokes over them: enough texture to tempt a feature detector, none of
    // it shaped like a tile.
    cv::RNG rng(seed);
    cv::Mat coarse(height / 40 + 2, width / 40 + 2, CV_8UC3);
    rng.fill(coarse, cv::RNG::UNIFORM, cv::Scalar::all(50), cv::Scalar::all(200));
    cv::Mat background;
    cv::resize(coarse, background, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    // Half way to its own grey, so the fields look like a room rather than a test card.
    cv::Mat grey;
    cv::cvtColor(background, grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(grey, grey, cv::COLOR_GRAY2BGR);
    cv::addWeighted(background, 0.5, grey, 0.5, 0, background);
    for (int i = 0; i < 60; ++i) {
        const cv::Point a(rng.uniform(0, width), rng.uniform(0, height));
        const cv::Point b(a.x + rng.uniform(-80, 80), a.y + rng.uniform(-80, 80));
        const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
        if (i % 3 == 0)
            cv::circle(background, a, rng.uniform(3, 25), colour, 1, cv::LINE_AA);
        else
            cv::line(background, a, b, colour, 1, cv::LINE_AA);
    }
    return background;
}

FrameRange readFrames(ScenarioReader& reader, const json& object, const std::string& where, int frameCount) {
    FrameRange range;
    range.from = reader.integer(object, "from", where, 0, 0, frameCount - 1);
    range.to = reader.integer(object, "to", where, frameCount - 1, 0, frameCount - 1);
    if (range.to < range.from)
        reader.fail(Error::Kind::BadData, where, "ends (\"to\") before it starts (\"from\")");
    return range;
}

cv::Scalar readColour(ScenarioReader& reader, const json& object, const std::string& where,
                      cv::Scalar fallback) {
    const auto rgb = reader.numbers(object, "color", where, 3, 0, 255, false);
    return rgb.size() == 3 ? cv::Scalar(rgb[2], rgb[1], rgb[0]) : fallback;
}

void readBackground(ScenarioReader& reader, const json& document, Scenario& scenario) {
    const json* background = reader.member(document, "background", "", false);
    if (!background) {
        scenario.background = generatedBackground(scenario.width, scenario.height, scenario.seed);
        return;
    }
    const std::string where = "background";
    const cv::Size size(scenario.width, scenario.height);
    if (!background->is_object()) {
        reader.fail(Error::Kind::BadData, where, "must be an object");
    } else if (background->contains("picture")) {
        if (auto path = reader.text(*background, "picture", where, true)) {
            cv::Mat picture = reader.picture(*path, where + ".picture");
            if (!picture.empty())
                cv::resize(picture, scenario.background, size, 0, 0, cv::INTER_AREA);
        }
    } else if (background->contains("color")) {
        scenario.background = cv::Mat(size, CV_8UC3, readColour(reader, *background, where, {}));
    } else {
        const int seed = reader.integer(*background, "texture", where, 1, 0, 1 << 30, true);
        scenario.background =
            generatedBackground(scenario.width, scenario.height, static_cast<std::uint64_t>(seed));
    }
}

// Keyframes in frame order, each a position and a rotation (axis times angle, in degrees).
std::vector<PoseKey> readPoses(ScenarioReader& reader, const json& entry, const std::string& where,
                               bool required) {
    std::vector<PoseKey> keys;
    const json* poses = reader.list(entry, "poses", where, kMaxKeyframes, required);
    if (!poses)
        return keys;
    if (poses->empty())
        reader.fail(Error::Kind::BadData, where + ".poses", "needs at least one pose");
    for (std::size_t k = 0; k < poses->size() && !reader.failed(); ++k) {
        const std::string at = where + ".poses[" + std::to_string(k) + "]";
        const json& pose = (*poses)[k];
        PoseKey key;
        key.frame = reader.integer(pose, "frame", at, 0, 0, kMaxFrameCount, k > 0);
        const auto position = reader.numbers(pose, "position", at, 3, -kMaxCoordinate, kMaxCoordinate, true);
        const auto rotation = reader.numbers(pose, "rotation", at, 3, -3600, 3600, false);
        if (reader.failed())
            break;
        key.position = cv::Vec3d(position[0], position[1], position[2]);
        if (!rotation.empty())
            key.rotation = cv::Vec3d(rotation[0], rotation[1], rotation[2]) * (kPi / 180.0);
        if (!keys.empty() && key.frame <= keys.back().frame)
            reader.fail(Error::Kind::BadData, at + ".frame", "must come after the previous pose's frame");
        keys.push_back(key);
    }
    return keys;
}

void readTiles(ScenarioReader& reader, const json& document, Scenario& scenario) {
    const json* tiles = reader.list(document, "tiles", "", kMaxTiles, true);
    if (!tiles)
        return;
    for (std::size_t t = 0; t < tiles->size() && !reader.failed(); ++t) {
        const std::string where = "tiles[" + std::to_string(t) + "]";
        const json& entry = (*tiles)[t];
        Tile tile;
        const auto path = reader.text(entry, "picture", where, true);
        tile.width = reader.number(entry, "width", where, 1, 1e-6, kMaxCoordinate, true);
        if (reader.failed())
            return;
        cv::Mat picture = reader.picture(*path, where + ".picture");
        if (picture.empty())
            return;
        tile.name = fs::path(*path).stem().string();
        tile.height = tile.width * picture.rows / picture.cols;
        tile.pyramid.push_back(picture);
        while (std::min(tile.pyramid.back().cols, tile.pyramid.back().rows) >= 32) {
            cv::Mat half;
            cv::pyrDown(tile.pyramid.back(), half);
            tile.pyramid.push_back(half);
        }

        tile.keys = readPoses(reader, entry, where, true);
        if (reader.failed())
            return;
        scenario.tiles.push_back(std::move(tile));
    }
}

std::optional<int> tileIndex(ScenarioReader& reader, const json& effect, const std::string& where,
                             const Scenario& scenario) {
    const json* tile = reader.member(effect, "tile", where, false);
    if (!tile)
        return std::nullopt;
    if (tile->is_number_integer()) {
        const auto n = tile->get<long long>();
        if (n >= 0 && n < static_cast<long long>(scenario.tiles.size()))
            return static_cast<int>(n);
    } else if (tile->is_string()) {
        for (std::size_t i = 0; i < scenario.tiles.size(); ++i)
            if (scenario.tiles[i].name == tile->get<std::string>())
                return static_cast<int>(i);
    }
    reader.fail(Error::Kind::BadData, where + ".tile", "must be a tile's index or name");
    return std::nullopt;
}

void readCover(ScenarioReader& reader, const json& effect, const std::string& where, Scenario& scenario,
               FrameRange frames) {
    Cover cover;
    cover.frames = frames;
    cover.tile = tileIndex(reader, effect, where, scenario);
    cover.colour = readColour(reader, effect, where, cv::Scalar(40, 50, 60));
    // Fractions of the tile may reach past it (a thumb coming in from the side), pixels past the picture.
    const double limit = cover.tile ? 10.0 : 4.0 * kMaxFrameSide;
    if (!effect.contains("rect") && !effect.contains("ellipse")) {
        reader.fail(Error::Kind::BadData, where, "needs a \"rect\" or an \"ellipse\"");
    } else if (effect.contains("rect")) {
        const auto r = reader.numbers(effect, "rect", where, 4, -limit, limit, true);
        if (r.size() == 4) {
            if (r[2] <= r[0] || r[3] <= r[1])
                reader.fail(Error::Kind::BadData, where + ".rect", "must be [left, top, right, bottom]");
            cover.outline = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        }
    } else {
        const auto e = reader.numbers(effect, "ellipse", where, 4, -limit, limit, true);
        if (e.size() == 4) {
            if (e[2] <= 0 || e[3] <= 0)
                reader.fail(Error::Kind::BadData, where + ".ellipse",
                            "must be [centre x, centre y, radius x, radius y]");
            for (int i = 0; i < kEllipsePoints; ++i) {
                const double a = 2 * kPi * i / kEllipsePoints;
                cover.outline.push_back({e[0] + e[2] * std::cos(a), e[1] + e[3] * std::sin(a)});
            }
        }
    }
    scenario.covers.push_back(std::move(cover));
}

void readEffects(ScenarioReader& reader, const json& document, Scenario& scenario) {
    const json* effects = reader.list(document, "effects", "", 1000, false);
    if (!effects)
        return;
    for (std::size_t e = 0; e < effects->size() && !reader.failed(); ++e) {
        const std::string where = "effects[" + std::to_string(e) + "]";
        const json& effect = (*effects)[e];
        const auto type = reader.text(effect, "type", where, true);
        if (!type)
            return;
        const FrameRange frames = readFrames(reader, effect, where, scenario.frameCount);
        if (*type == "blur") {
            scenario.blurs.push_back({frames, reader.number(effect, "sigma", where, 0, 0, 50, true)});
        } else if (*type == "noise") {
            const double sigma = reader.number(effect, "sigma", where, 0, 0, 128, true);
            scenario.noises.push_back({frames, sigma, scenario.seed * 1000003u + e});
        } else if (*type == "lighting") {
            scenario.lighting.push_back({frames, reader.number(effect, "gain", where, 1, 0, 10),
                                         reader.number(effect, "offset", where, 0, -255, 255)});
        } else if (*type == "cover") {
            readCover(reader, effect, where, scenario, frames);
        } else {
            reader.fail(Error::Kind::BadData, where + ".type", "must be blur, noise, lighting or cover");
        }
    }
}

Result<Scenario> readScenario(const std::string& scenarioPath) {
    std::error_code ec;
    if (!fs::is_regular_file(scenarioPath, ec))
        return Error::of(Error::Kind::NotFound, "No synthetic scenario at " + scenarioPath);
    // Hand-written scenarios are a few hundred kilobytes at most; a far larger file is not one.
    constexpr std::uintmax_t kMaxScenarioBytes = 16u << 20;
    if (fs::file_size(scenarioPath, ec) > kMaxScenarioBytes)
        return Error::of(Error::Kind::BadData,
                         "The synthetic scenario is larger than 16 MB: " + scenarioPath);
    std::ifstream in(scenarioPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Comments are allowed: scenarios are written by hand.
    const json document = json::parse(text.str(), nullptr, false, true);
    if (document.is_discarded() || !document.is_object())
        return Error::of(Error::Kind::BadData,
                         "The synthetic scenario is not a JSON object: " + scenarioPath);

    ScenarioReader reader(fs::path(scenarioPath).parent_path());
    Scenario scenario;
    scenario.width = reader.integer(document, "width", "", 640, 16, kMaxFrameSide);
    scenario.height = reader.integer(document, "height", "", 480, 16, kMaxFrameSide);
    scenario.frameRate = reader.number(document, "frameRate", "", 30, 0.1, 1000);
    scenario.frameCount = reader.integer(document, "frameCount", "", 1, 1, kMaxFrameCount, true);
    scenario.seed = static_cast<std::uint64_t>(reader.integer(document, "seed", "", 1, 0, 1 << 30));
    scenario.intrinsics = CameraIntrinsics::defaultFor(scenario.width, scenario.height);
    if (const json* k = reader.member(document, "intrinsics", "", false)) {
        const double side = std::max(scenario.width, scenario.height);
        auto& intrinsics = scenario.intrinsics;
        intrinsics.fx = reader.number(*k, "fx", "intrinsics", intrinsics.fx, 1, 100 * side);
        intrinsics.fy = reader.number(*k, "fy", "intrinsics", intrinsics.fy, 1, 100 * side);
        intrinsics.cx = reader.number(*k, "cx", "intrinsics", intrinsics.cx, -side, 2 * side);
        intrinsics.cy = reader.number(*k, "cy", "intrinsics", intrinsics.cy, -side, 2 * side);
    }
    if (!reader.failed())
        readBackground(reader, document, scenario);
    if (!reader.failed())
        readTiles(reader, document, scenario);
    if (const json* table = reader.member(document, "table", "", false); table && !reader.failed())
        scenario.table = readPoses(reader, *table, "table", true);
    if (!reader.failed())
        readEffects(reader, document, scenario);
    if (reader.failed()) {
        Error error = reader.failure();
        error.detail = scenarioPath;
        return error;
    }
    return scenario;
}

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
