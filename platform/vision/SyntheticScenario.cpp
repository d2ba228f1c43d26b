/*
 * Loads a JSON scenario and the pictures it names into one Scenario. readScenario checks the file,
 * parses it and calls a reader per section, in an order that matters: the frame size and seed
 * shape the background, the frame count bounds the effects, and an effect can name a tile read
 * before it. The sections go through one ScenarioReader, which keeps the first failure while its
 * methods hand back fallbacks. Code that would index or dereference such a result checks failed()
 * or the size first.
 */
#include "platform/vision/SyntheticScenario.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "platform/engine/Files.h"

namespace tromo::platform::synthetic {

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

// Points on a covering ellipse.
constexpr int kEllipsePoints = 48;

// The longer side of a PNG from its header, or none for another kind of file. A small PNG can declare a
// huge picture; reading the header first keeps such a file from being decoded into gigabytes.
std::optional<long> pngSide(const fs::path& path) {
    // The 24 bytes are the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
    // width and height. A file that cannot be opened or is shorter gives none, which leaves the
    // verdict to the decoder.
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header))
        return std::nullopt;
    // PNG stores numbers with the highest byte first: 00 00 03 20 is 3 * 256 + 32 = 800. The width
    // starts at byte 16 and the height at byte 20.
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

    // Later failures are dropped, because they can follow from the fallback that the first one
    // left behind.
    void fail(Error::Kind kind, const std::string& where, const std::string& what) {
        if (!failure_)
            failure_ = Error::of(kind, "The synthetic scenario is not usable: " + where + " " + what);
    }

    // Null means either an optional field that is absent, with no failure kept, or a failure
    // already recorded, so callers can treat both as nothing to read. A JSON null counts as
    // absent. The pointer leads into the parsed document and is good only as long as that lives.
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

    // The fallback comes back both for an absent field and for a bad one, and it is not checked
    // against the range itself. Only failed() tells the two cases apart.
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
        // The parser stores 30.0 as a floating-point number, so it is refused here even though its
        // value is whole.
        if (!value->is_number_integer()) {
            fail(Error::Kind::BadData, join(where, key), "must be a whole number");
            return fallback;
        }
        // Read as long long so that 3000000000 still has its value when it meets the bounds,
        // instead of being cut down to an int that might pass.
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
        // NaN is neither below low nor above high, so the two comparisons alone would let it
        // through.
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
        // A bad entry is recorded as a failure and filled with 0, so the result is either empty or
        // exactly count long. That lets callers index it after checking the size.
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
        // pngSide gives no side for a JPEG or another format, so those are measured here, after
        // decoding.
        if (image.cols > kMaxPictureSide || image.rows > kMaxPictureSide) {
            fail(Error::Kind::BadData, where,
                 "names a picture larger than " + std::to_string(kMaxPictureSide) +
                     " pixels a side: " + path.string());
            return {};
        }
        return image;
    }

    // Builds the field path for messages: "tiles[0]" and "width" give "tiles[0].width", while a
    // top-level field has an empty where and stands alone.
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
    // One random cell for about 40 pixels, plus two each way: a 640 x 480 frame starts from 18 x
    // 14 cells. The extra two also keep the grid from being empty for a frame smaller than 40
    // pixels.
    cv::Mat coarse(height / 40 + 2, width / 40 + 2, CV_8UC3);
    rng.fill(coarse, cv::RNG::UNIFORM, cv::Scalar::all(50), cv::Scalar::all(200));
    cv::Mat background;
    cv::resize(coarse, background, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    // Half way to its own grey, so the fields look like a room rather than a test card.
    cv::Mat grey;
    cv::cvtColor(background, grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(grey, grey, cv::COLOR_GRAY2BGR);
    cv::addWeighted(background, 0.5, grey, 0.5, 0, background);
    // This gives 20 circles and 40 lines. The marks share one generator, and b takes its draws for
    // circles too, so adding, removing or moving a draw changes what follows for the same seed.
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
    // Both ends are frame indexes, so with 300 frames a range left out runs from 0 to 299. Equal
    // ends are accepted.
    range.from = reader.integer(object, "from", where, 0, 0, frameCount - 1);
    range.to = reader.integer(object, "to", where, frameCount - 1, 0, frameCount - 1);
    if (range.to < range.from)
        reader.fail(Error::Kind::BadData, where, "ends (\"to\") before it starts (\"from\")");
    return range;
}

cv::Scalar readColour(ScenarioReader& reader, const json& object, const std::string& where,
                      cv::Scalar fallback) {
    // The file lists red, green, blue while the pictures here are blue first, so [255, 0, 0]
    // becomes Scalar(0, 0, 255). The fallback must already be in blue-first order.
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
        // When several are given, picture wins over color, and color over texture. contains() is
        // also true for a null value, so "picture": null is reported as missing and does not fall
        // through to the next kind.
        if (auto path = reader.text(*background, "picture", where, true)) {
            cv::Mat picture = reader.picture(*path, where + ".picture");
            if (!picture.empty())
                cv::resize(picture, scenario.background, size, 0, 0, cv::INTER_AREA);
        }
    } else if (background->contains("color")) {
        scenario.background = cv::Mat(size, CV_8UC3, readColour(reader, *background, where, {}));
    } else {
        // Reached by an object with neither picture nor color, so texture is required here. Its
        // number is a seed of its own, apart from the scenario's.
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
        // The first pose may leave out its frame and then sits at 0; later ones must state theirs.
        // The upper bound is the general limit and not this scenario's frameCount, so a keyframe
        // may lie past the last frame.
        key.frame = reader.integer(pose, "frame", at, 0, 0, kMaxFrameCount, k > 0);
        const auto position = reader.numbers(pose, "position", at, 3, -kMaxCoordinate, kMaxCoordinate, true);
        const auto rotation = reader.numbers(pose, "rotation", at, 3, -3600, 3600, false);
        // After a failure position may be empty, so this check must come before it is indexed.
        if (reader.failed())
            break;
        key.position = cv::Vec3d(position[0], position[1], position[2]);
        // The list is empty here only when the field was left out, and key.rotation then keeps its
        // default. [0, 0, 90] becomes about (0, 0, 1.571) radians.
        if (!rotation.empty())
            key.rotation = cv::Vec3d(rotation[0], rotation[1], rotation[2]) * (kPi / 180.0);
        // Equal frames are refused too, so the keys rise strictly: 0, 10, 10 fails at
        // poses[2].frame.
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
        // Guards the *path below: a missing or empty picture name leaves path without a value.
        if (reader.failed())
            return;
        cv::Mat picture = reader.picture(*path, where + ".picture");
        if (picture.empty())
            return;
        // The name is the file name without folder and extension, so an effect refers to
        // "art/star.png" as "star".
        tile.name = fs::path(*path).stem().string();
        // The file gives just the width; the height follows the picture's proportions, so width 40
        // with an 800 x 600 picture gives 40 * 600 / 800 = 30.
        tile.height = tile.width * picture.rows / picture.cols;
        tile.pyramid.push_back(picture);
        // Each level is half the one before, until the shorter side is below 32: 200 x 100, 100 x
        // 50, 50 x 25. A picture that starts below 32 keeps just its full size.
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
    // None without a failure means the effect names no tile, which readCover takes as a cover
    // measured in pixels. An index outside the list, an unknown name or a value of another type
    // ends at the failure below. When two tiles share a name, the earlier one is found.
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
    // The tile comes first since the limit below depends on it: 10 tile sizes with one, 4 * 4096 =
    // 16384 pixels without.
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
            // The corners go round from the top left: [0.2, 0.1, 0.6, 0.5] gives (0.2, 0.1), (0.6,
            // 0.1), (0.6, 0.5), (0.2, 0.5).
            cover.outline = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        }
    } else {
        const auto e = reader.numbers(effect, "ellipse", where, 4, -limit, limit, true);
        if (e.size() == 4) {
            if (e[2] <= 0 || e[3] <= 0)
                reader.fail(Error::Kind::BadData, where + ".ellipse",
                            "must be [centre x, centre y, radius x, radius y]");
            for (int i = 0; i < kEllipsePoints; ++i) {
                // The points are 360 / 48 = 7.5 degrees apart: i = 0 lies radius x to the right of
                // the centre, and i = 12 lies radius y along y from it. The first point is not
                // repeated at the end.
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
            // e is the place in the effects list, so two noise effects in a scenario differ: with
            // seed 1, entries 0 and 2 get 1000003 and 1000005. As e stays below 1000, neighbouring
            // scenario seeds do not run into each other.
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

} // namespace

Result<Scenario> readScenario(const std::string& scenarioPath) {
    std::error_code ec;
    if (!fs::is_regular_file(scenarioPath, ec))
        return Error::of(Error::Kind::NotFound, "No synthetic scenario at " + scenarioPath);
    // Hand-written scenarios are a few hundred kilobytes at most; a far larger file is not one.
    constexpr std::uintmax_t kMaxScenarioBytes = 16u << 20;
    // When the size cannot be read, file_size returns the largest possible value, so that case is
    // refused here as well.
    if (fs::file_size(scenarioPath, ec) > kMaxScenarioBytes)
        return Error::of(Error::Kind::BadData,
                         "The synthetic scenario is larger than 16 MB: " + scenarioPath);
    const auto text = readFile(scenarioPath);
    if (!text) return text.error();
    // Comments are allowed: scenarios are written by hand.
    const json document = json::parse(*text, nullptr, false, true);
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
    // The defaults for this frame size are set first, so the file can replace single values. For
    // 640 x 480, side is 640: fx and fy may reach 64000, and cx and cy may lie from -640 to 1280,
    // outside the picture.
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
    // The section readers do not return whether they succeeded, so scenario may be half filled
    // here and must not be handed out. The message names the field, and the detail adds the
    // scenario file.
    if (reader.failed()) {
        Error error = reader.failure();
        error.detail = scenarioPath;
        return error;
    }
    return scenario;
}

} // namespace tromo::platform::synthetic
