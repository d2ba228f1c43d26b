/*
 * Loads a picture file as an RGB frame and converts OpenCV's blue-first pictures to that layout. A
 * missing file is reported as NotFound; one that OpenCV throws on or returns empty is BadData.
 */
#include "platform/vision/PictureFrames.h"

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace tromo::platform {

Result<CameraFrame> readPictureFrame(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return Error::of(Error::Kind::NotFound, "no picture file " + path);
    cv::Mat bgr;
    try {
        bgr = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        return Error::of(Error::Kind::BadData, "cannot read the picture " + path, e.what());
    }
    if (bgr.empty())
        return Error::of(Error::Kind::BadData, "cannot read the picture " + path);
    return frameFromBgr(bgr);
}

CameraFrame frameFromBgr(const cv::Mat& bgr) {
    CameraFrame frame;
    frame.width = bgr.cols;
    frame.height = bgr.rows;
    frame.format = PixelFormat::Rgb8;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(bgr.cols) *
                                                              static_cast<std::size_t>(bgr.rows) * 3);
    // The vector is the frame's row-by-row buffer; cvtColor writes straight into it.
    cv::Mat rgb(bgr.rows, bgr.cols, CV_8UC3, pixels->data());
    // cvtColor keeps a destination that already has the right size and type. If rgb differed from
    // bgr in size, OpenCV would allocate a new buffer and the frame's own pixels would stay zero.
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    frame.pixels = std::move(pixels);
    return frame;
}

} // namespace tromo::platform
