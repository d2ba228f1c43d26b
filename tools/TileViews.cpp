/*
 * Renders camera-like frames of tiles lying on a table top, together with the true pose and
 * visibility of each tile. load() reads the pictures and paints one background; render() then
 * copies part of that background, warps each placed tile onto it through a pinhole-camera
 * homography, and finally adds blur and noise. The loaded state is only read while rendering, so a
 * frame depends on the arguments and the loaded pictures, not on earlier frames.
 * writeMadeUpDesigns() uses none of that state: it fills a folder with generated PNG designs,
 * which load() can read.
 */
#include "tools/TileViews.h"

#include "tools/TilePattern.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace tromo::tools {

using platform::CameraFrame;
using platform::CameraIntrinsics;
using platform::Error;
using platform::Result;

struct TileViews::Impl {
    // Parallel to pictures: the same index gives a picture and its name.
    std::vector<std::string> names;
    std::vector<cv::Mat> pictures; // RGB
    cv::Mat background;            // RGB, large enough for any frame
    double unit = 1.0;             // the tile's width in the units of the truth

    // Picture pixels to frame pixels for a tile one unit wide at `pose`.
    cv::Matx33d homography(const cv::Mat& picture, const platform::TargetPose& pose,
                           const CameraIntrinsics& c) const {
        cv::Matx33d r;
        // The rotation is a Rodrigues vector: its direction is the axis and its length the angle
        // in radians.
        cv::Rodrigues(cv::Vec3d(pose.rotation[0], pose.rotation[1], pose.rotation[2]), r);
        // The height follows the picture's shape: 240 x 320 pixels make a tile 1 wide and about
        // 1.33 high.
        const double w = 1.0, h = static_cast<double>(picture.rows) / picture.cols;
        const cv::Matx33d k(c.fx, 0, c.cx, 0, c.fy, c.cy, 0, 0, 1);
        // The tile lies in its own plane z = 0, so the rotation's third column drops out and the
        // translation takes its place.
        const cv::Matx33d rt(r(0, 0), r(0, 1), pose.translation[0], r(1, 0), r(1, 1), pose.translation[1],
                             r(2, 0), r(2, 1), pose.translation[2]);
        // Puts the origin at the tile's centre: in a 240-pixel picture, x = 0 becomes -0.5 and x =
        // 240 becomes 0.5.
        const cv::Matx33d toTile(w / picture.cols, 0, -w / 2, 0, h / picture.rows, -h / 2, 0, 0, 1);
        return k * rt * toTile;
    }
};

TileViews::TileViews(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TileViews::~TileViews() = default;

Result<std::unique_ptr<TileViews>> TileViews::load(const std::string& picturesDir, double unit) {
    auto impl = std::make_unique<Impl>();
    impl->unit = unit;
    std::vector<std::filesystem::path> files;
    std::error_code failure;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and ends in the NotFound error below.
    for (const auto& entry : std::filesystem::directory_iterator(picturesDir, failure))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    // Directory order is unspecified; sorting ties each picture index to the same file on every
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        cv::Mat bgr = cv::imread(file.string(), cv::IMREAD_COLOR);
        if (bgr.empty())
            return Error::of(Error::Kind::BadData, "A tile picture cannot be read.", file.string());
        cv::Mat rgb;
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        impl->names.push_back(file.stem().string());
        impl->pictures.push_back(rgb);
    }
    if (impl->pictures.empty())
        return Error::of(Error::Kind::NotFound, "No tile pictures.", picturesDir);
    // A table top: soft blotches and a few lines, some texture but no tile-like detail.
    cv::RNG random(7);
    impl->background = cv::Mat(1080, 1920, CV_8UC3, cv::Scalar(120, 110, 100));
    for (int i = 0; i < 300; ++i)
        cv::circle(impl->background, {random.uniform(0, 1920), random.uniform(0, 1080)},
                   random.uniform(10, 80),
                   cv::Scalar(random.uniform(60, 200), random.uniform(60, 200), random.uniform(60, 200)),
                   cv::FILLED);
    // The size {0, 0} lets OpenCV derive the kernel from sigma 9. The lines are drawn after the
    // blur so that they stay sharp.
    cv::GaussianBlur(impl->background, impl->background, {0, 0}, 9);
    for (int i = 0; i < 60; ++i)
        cv::line(impl->background, {random.uniform(0, 1920), random.uniform(0, 1080)},
                 {random.uniform(0, 1920), random.uniform(0, 1080)},
                 cv::Scalar(random.uniform(40, 220), random.uniform(40, 220), random.uniform(40, 220)), 2,
                 cv::LINE_AA);
    return std::unique_ptr<TileViews>(new TileViews(std::move(impl)));
}

const std::vector<std::string>& TileViews::names() const {
    return impl_->names;
}

// Tiles are painted in list order, later ones over earlier ones. The truth entries follow the same
// order, and each considers only its own tile, the frame's edges and coveredFraction.
platform::SyntheticFrame TileViews::render(const std::vector<TilePlacement>& tiles, int width, int height,
                                           const CameraIntrinsics& camera, unsigned seed) const {
    platform::SyntheticFrame out;
    // The frame must fit within the 1920 x 1080 background. The clone keeps the tiles from being
    // painted into the shared one.
    cv::Mat image = impl_->background(cv::Rect(0, 0, width, height)).clone();
    for (const TilePlacement& tile : tiles) {
        // Indexes past the end wrap round: with 12 pictures, 14 selects picture 2.
        const std::size_t index = tile.picture % impl_->pictures.size();
        const cv::Mat& picture = impl_->pictures[index];
        const cv::Matx33d h = impl_->homography(picture, tile.pose, camera);
        const auto w = static_cast<float>(picture.cols), ph = static_cast<float>(picture.rows);
        std::vector<cv::Point2f> corners = {{0, 0}, {w, 0}, {w, ph}, {0, ph}}, seen;
        cv::perspectiveTransform(corners, seen, cv::Mat(h));
        const bool whole = std::all_of(seen.begin(), seen.end(), [&](const cv::Point2f& p) {
            return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
        });
        // Compares the bounding box, not the outline, so a slanted tile can count as touching when
        // only a corner of its box reaches the frame.
        const bool touches = (cv::boundingRect(seen) & cv::Rect(0, 0, width, height)).area() > 0;
        platform::TargetTruth truth;
        truth.target = impl_->names[index];
        truth.pose = tile.pose;
        // Scaled only in the truth, since the homography works in tile widths: with a unit of
        // 0.05, a distance of 10 is reported as 0.5. Rotation has no unit.
        for (double& v : truth.pose.translation)
            v *= impl_->unit;
        truth.fullyInView = whole && tile.coveredFraction <= 0;
        // A tile wholly in the frame with a quarter covered gets 0.75. One cut by the frame's edge
        // gets a flat 0.5, whatever its covered share.
        truth.visibleFraction = whole ? 1.0 - tile.coveredFraction : touches ? 0.5 : 0.0;
        out.truth.push_back(truth);
        cv::Mat warped, mask;
        cv::warpPerspective(picture, warped, h, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        // A white picture warped the same way marks the tile's pixels. Copying without it would
        // bring along the black border and wipe out the table.
        cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, h, image.size(),
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        warped.copyTo(image, mask > 128);
        if (tile.coveredFraction > 0) {
            // The cover runs from the picture's left edge: 0.25 of 240 columns hides the first 60.
            // It goes through the same homography, so it tilts with the tile.
            const float x = static_cast<float>(picture.cols * tile.coveredFraction);
            const std::vector<cv::Point2f> cover = {
                {0, 0}, {x, 0}, {x, static_cast<float>(picture.rows)}, {0, static_cast<float>(picture.rows)}};
            std::vector<cv::Point2f> covered;
            cv::perspectiveTransform(cover, covered, cv::Mat(h));
            std::vector<cv::Point> polygon(covered.begin(), covered.end());
            cv::fillConvexPoly(image, polygon, cv::Scalar(90, 90, 95), cv::LINE_AA);
        }
    }
    cv::GaussianBlur(image, image, {0, 0}, 0.6);
    // Signed 16-bit values hold negative noise and sums above 255; the conversion back to 8 bits
    // clamps them, so 254 + 5 becomes 255.
    cv::Mat noise(image.size(), CV_16SC3);
    cv::RNG random(seed);
    random.fill(noise, cv::RNG::NORMAL, 0, 3);
    cv::Mat noisy;
    image.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(image, CV_8UC3);

    CameraFrame& frame = out.frame;
    frame.width = width;
    frame.height = height;
    frame.format = platform::PixelFormat::Rgb8;
    // Copies the pixels into a buffer the frame owns, because image is released on return. The
    // single range relies on the rows being contiguous, which the cloned image ensures.
    frame.pixels =
        std::make_shared<const std::vector<std::uint8_t>>(image.data, image.data + image.total() * 3);
    return out;
}

std::optional<Error> TileViews::writeMadeUpDesigns(const std::string& dir, int count) {
    std::filesystem::create_directories(dir);
    constexpr int width = 240, height = 320;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "design-%04d", i);
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
        // Each channel stays within 60 to 249: design 0 is (60, 60, 60) and design 1 is (97, 131,
        // 173). The base colours repeat after 190 designs, but the patterns are seeded by name.
        const std::uint8_t r = static_cast<std::uint8_t>(60 + (i * 37) % 190),
                           g = static_cast<std::uint8_t>(60 + (i * 71) % 190),
                           b = static_cast<std::uint8_t>(60 + (i * 113) % 190);
        for (std::size_t at = 0; at < rgb.size(); at += 3) {
            const int x = static_cast<int>(at / 3) % width, y = static_cast<int>(at / 3) / width;
            const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            // The white band sits where the sample cards carry their barcode, but is left blank.
            const bool band = y >= height - 72 && y < height - 16 && x >= 12 && x < width - 12;
            rgb[at] = band ? 255 : frame ? r / 2 : r;
            rgb[at + 1] = band ? 255 : frame ? g / 2 : g;
            rgb[at + 2] = band ? 255 : frame ? b / 2 : b;
        }
        paintPattern(rgb, width, name, 8, 8, width - 8, height - 80);
        cv::Mat bgr;
        // The inner Mat only borrows rgb's memory; the conversion fills a separate bgr, the
        // channel order imwrite expects.
        cv::cvtColor(cv::Mat(height, width, CV_8UC3, rgb.data()), bgr, cv::COLOR_RGB2BGR);
        const std::string path = (std::filesystem::path(dir) / (std::string(name) + ".png")).string();
        // Stops at the first failed write; designs already written stay in the folder.
        if (!cv::imwrite(path, bgr))
            return Error::of(Error::Kind::Client, "A design picture cannot be written.", path);
    }
    return std::nullopt;
}

} // namespace tromo::tools
