/*
 * Renders a repeatable test photograph of a tile. A shaded background gets grain, the tile is
 * warped into its middle, and the shot's turn, quarter turns, blur, noise and inversion follow in
 * that order. Each step works on the result of the one before, so blur softens the background
 * grain but not the noise added after it.
 */
#include "tests/platform/vision/CameraShot.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace tromo::testing {

namespace {

// Sums in signed 16 bits because noise can be negative, which 8-bit pixels cannot hold. The
// generator moves on, so a second call with it draws different noise.
void addNoise(cv::Mat& picture, cv::RNG& rng, double sigma) {
    cv::Mat noise(picture.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    cv::Mat noisy;
    picture.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(picture, CV_8UC3); // saturates
}

} // namespace

cv::Mat tilePicture(const std::string& sku) {
    return cv::imread(std::string(TROMO_CONTENT_DIR) + "/pictures/front/" + sku + ".png");
}

cv::Mat shoot(const cv::Mat& tile, const Shot& shot) {
    cv::Mat picture(720, 1280, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(90 + x / 32), static_cast<uchar>(110 + y / 24), 130);
    cv::RNG rng(7);
    addNoise(picture, rng, 6);

    const float w = static_cast<float>(tile.cols), h = static_cast<float>(tile.rows);
    const std::vector<cv::Point2f> from{{0, 0}, {w, 0}, {w, h}, {0, h}};
    // The lean pulls both top corners inwards: a tile 200 wide with tilt 0.1 is 400 wide at the
    // bottom, leans by 40 and is 320 wide at the top.
    const float scale = 2.0f, lean = static_cast<float>(shot.tilt) * w * scale;
    const cv::Point2f origin(640 - w * scale / 2, 360 - h * scale / 2);
    const std::vector<cv::Point2f> to{
        origin + cv::Point2f(lean, 0), origin + cv::Point2f(w * scale - lean, 0),
        origin + cv::Point2f(w * scale, h * scale), origin + cv::Point2f(0, h * scale)};
    cv::warpPerspective(tile, picture, cv::getPerspectiveTransform(from, to), picture.size(),
                        cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    if (shot.angle != 0)
        cv::warpAffine(picture, picture, cv::getRotationMatrix2D({640, 360}, shot.angle, 1), picture.size(),
                       cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    static const cv::RotateFlags kTurns[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180,
                                             cv::ROTATE_90_COUNTERCLOCKWISE};
    if (shot.quarterTurns > 0)
        cv::rotate(picture, picture, kTurns[(shot.quarterTurns - 1) % 3]);
    if (shot.blur > 0)
        cv::GaussianBlur(picture, picture, {0, 0}, shot.blur);
    if (shot.noise > 0)
        addNoise(picture, rng, shot.noise);
    if (shot.inverted)
        cv::bitwise_not(picture, picture);
    return picture;
}

} // namespace tromo::testing
