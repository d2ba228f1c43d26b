#include "platform/vision/BarcodeDecoder.h"

#include "platform/engine/Engine.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace tromo::platform {

namespace {

// The most codes the library looks for in one picture.
constexpr int kAllCodes = 0xff;

// All symbologies (an empty format set means all of them), every quarter turn, the library's thorough
// search.
ZXing::DecodeHints hintsFor(int maxCodes) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormats{});
    hints.setTryRotate(true);
    hints.setTryHarder(true);
    hints.setMaxNumberOfSymbols(static_cast<std::uint8_t>(maxCodes));
    return hints;
}

// The frame's luminance; a gray frame is used as it stands.
cv::Mat luminanceOf(const CameraFrame& frame) {
    auto* data = const_cast<std::uint8_t*>(frame.pixels->data()); // only read: OpenCV has no const header
    if (frame.format == PixelFormat::Gray8)
        return cv::Mat(frame.height, frame.width, CV_8UC1, data);
    cv::Mat gray;
    cv::cvtColor(cv::Mat(frame.height, frame.width, CV_8UC3, data), gray, cv::COLOR_RGB2GRAY);
    return gray;
}

ZXing::ImageView viewOf(const cv::Mat& gray) {
    return {gray.ptr(), gray.cols, gray.rows, ZXing::ImageFormat::Lum, static_cast<int>(gray.step[0])};
}

void collect(const ZXing::Results& results, std::vector<Barcode>& codes) {
    for (const ZXing::Result& result : results) {
        if (result.isValid())
            codes.push_back({ZXing::ToString(result.format()), result.text()});
    }
}

// Up to `maxCodes` codes, dark-on-light ones first; the inverted picture is read only while fewer than
// that have been found.
std::vector<Barcode> read(const CameraFrame& frame, int maxCodes) {
    std::vector<Barcode> codes;
    if (frame.isEmpty())
        return codes;
    const cv::Mat gray = luminanceOf(frame);
    collect(ZXing::ReadBarcodes(viewOf(gray), hintsFor(maxCodes)), codes);
    if (static_cast<int>(codes.size()) >= maxCodes)
        return codes;
    cv::Mat inverted;
    cv::bitwise_not(gray, inverted);
    collect(ZXing::ReadBarcodes(viewOf(inverted), hintsFor(maxCodes - static_cast<int>(codes.size()))),
            codes);
    return codes;
}

} // namespace

BarcodeDecoder::BarcodeDecoder() = default;

BarcodeDecoder::~BarcodeDecoder() {
    frameHook_.reset();
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    for (auto& job : waiting_)
        job->promise.reject("the barcode decoder was closed");
    for (auto& job : finished_)
        job->promise.reject("the barcode decoder was closed");
}

std::optional<Barcode> BarcodeDecoder::decode(const CameraFrame& frame) const {
    auto codes = read(frame, 1);
    if (codes.empty())
        return std::nullopt;
    return std::move(codes.front());
}

std::vector<Barcode> BarcodeDecoder::decodeAll(const CameraFrame& frame) const { return read(frame, kAllCodes); }

Operation<std::optional<Barcode>> BarcodeDecoder::decodeInBackground(CameraFrame frame) {
    auto job = std::make_shared<Job>();
    job->frame = std::move(frame);
    auto operation = job->promise.operation();
    if (!worker_.joinable()) {
        frameHook_ = Engine::current().onPhase(FramePhase::Completions, [this] { deliver(); });
        worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
    }
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(job));
    }
    queued_.notify_all();
    return operation;
}

void BarcodeDecoder::work(std::stop_token stop) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            if (!queued_.wait(lock, stop, [&] { return !waiting_.empty(); }))
                return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Only the frame and the answer are touched here; the promise stays with the main thread.
        job->found = decode(job->frame);
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(job));
    }
}

void BarcodeDecoder::deliver() {
    std::vector<std::shared_ptr<Job>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    // A continuation may ask for the next decode at once; the queues are no longer held.
    for (auto& job : done)
        job->promise.resolve(std::move(job->found));
}

} // namespace tromo::platform
