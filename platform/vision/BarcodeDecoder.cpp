#include "platform/vision/BarcodeDecoder.h"

#include "platform/engine/Engine.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace tromo::platform {

namespace {

// All symbologies (an empty format set means all of them), every quarter turn, the library's thorough
// search.
ZXing::DecodeHints thoroughHints() {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormats{});
    hints.setTryRotate(true);
    hints.setTryHarder(true);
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

// What a reading is for.
enum class Reading {
    // The scanner's: the first code is enough. Light-on-dark codes in a large picture are looked for only
    // where symbols could be, so that the retry costs a small share of the first reading.
    FirstCode,
    // The whole picture's codes, of both kinds, however long it takes.
    EveryCode,
};

// Pictures up to this size are read whole when inverted, whatever was asked: little is saved on them.
constexpr int kWholeInvertedArea = 640 * 480;
// The busy-region search works on cells of this many pixels a side. A cell is busy when more than
// kBusyShare of its pixels step by at least kEdgeStep from the pixel to the left or above. Bars and
// modules of up to about two cells make busy cells; a smooth or grainy background and lone lines do not.
constexpr int kCell = 8;
constexpr int kEdgeStep = 32;
constexpr double kBusyShare = 0.3;
// A symbol covers at least this many cells each way; at least this many more take in its quiet zone.
constexpr int kSymbolCells = 3;
constexpr int kQuietCells = 2;
// When busy regions cover more than this share of the picture, it is read whole after all.
constexpr double kBusyPictureShare = 0.35;

// The rectangles of the picture where the bars or modules of a symbol could be, with room for its quiet
// zone; none when they would cover most of the picture, which is then better read whole.
std::optional<std::vector<cv::Rect>> busyRegions(const cv::Mat& gray) {
    const int columns = (gray.cols - 1) / kCell, rows = (gray.rows - 1) / kCell;
    if (columns < kSymbolCells || rows < kSymbolCells)
        return std::nullopt;
    const cv::Rect area(0, 0, columns * kCell, rows * kCell);
    cv::Mat across, down, edges, cells;
    cv::absdiff(gray(area + cv::Point(1, 0)), gray(area), across);
    cv::absdiff(gray(area + cv::Point(0, 1)), gray(area), down);
    cv::max(across, down, edges);
    cv::threshold(edges, edges, kEdgeStep - 1, 255, cv::THRESH_BINARY);
    cv::resize(edges, cells, {columns, rows}, 0, 0, cv::INTER_AREA); // the share of edge pixels, 0..255
    cv::threshold(cells, cells, kBusyShare * 255, 255, cv::THRESH_BINARY);
    // Joins the cells of one symbol across the gaps of wide modules.
    cv::morphologyEx(cells, cells, cv::MORPH_CLOSE, cv::Mat());
    cv::Mat labels, stats, centroids;
    const int found = cv::connectedComponentsWithStats(cells, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> regions;
    double covered = 0;
    const cv::Rect picture(0, 0, gray.cols, gray.rows);
    for (int i = 1; i < found; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if (box.width < kSymbolCells || box.height < kSymbolCells)
            continue;
        // A linear code's quiet zone is up to a third of its length; the crop's edge must not cut it.
        const int padX = std::max(kQuietCells, box.width / 3), padY = std::max(kQuietCells, box.height / 3);
        const cv::Rect region = cv::Rect((box.x - padX) * kCell, (box.y - padY) * kCell,
                                         (box.width + 2 * padX) * kCell, (box.height + 2 * padY) * kCell) &
                                picture;
        covered += region.area();
        regions.push_back(region);
    }
    if (covered > kBusyPictureShare * picture.area())
        return std::nullopt;
    return regions;
}

// Every code in the picture, at its own size and at the library's smaller sizes. ZXing-cpp 1.4 fails an
// assertion (and aborts) when its own downscaled tries find a linear code that the full size found too,
// so the smaller copies are made and read here, adding only the codes the larger sizes did not give.
ZXing::Results readEveryCode(const cv::Mat& gray) {
    ZXing::DecodeHints hints = thoroughHints();
    const int factor = std::max(2, static_cast<int>(hints.downscaleFactor()));
    const int threshold = hints.downscaleThreshold(); // on the shorter side, as the library has it
    hints.setTryDownscale(false);
    ZXing::Results found = ZXing::ReadBarcodes(viewOf(gray), hints);
    for (cv::Mat layer = gray; std::min(layer.cols, layer.rows) > threshold;) {
        cv::Mat smaller;
        cv::resize(layer, smaller, {layer.cols / factor, layer.rows / factor}, 0, 0, cv::INTER_AREA);
        layer = smaller;
        for (ZXing::Result& result : ZXing::ReadBarcodes(viewOf(layer), hints)) {
            const bool known = std::any_of(found.begin(), found.end(), [&](const ZXing::Result& earlier) {
                return earlier.format() == result.format() && earlier.text() == result.text();
            });
            if (!known)
                found.push_back(std::move(result));
        }
    }
    return found;
}

ZXing::Results readView(const cv::Mat& gray, Reading reading) {
    if (reading == Reading::EveryCode)
        return readEveryCode(gray);
    // NOTE: ReadBarcode is about a quarter faster than ReadBarcodes told to stop at one symbol: it may take
    // the first symbol any reader finds instead of collecting each reader's.
    ZXing::Result first = ZXing::ReadBarcode(viewOf(gray), thoroughHints());
    if (!first.isValid())
        return {};
    return {std::move(first)};
}

ZXing::Results readInverted(const cv::Mat& gray, Reading reading) {
    std::optional<std::vector<cv::Rect>> regions;
    if (reading == Reading::FirstCode && gray.cols * gray.rows > kWholeInvertedArea)
        regions = busyRegions(gray);
    cv::Mat inverted;
    if (!regions) {
        cv::bitwise_not(gray, inverted);
        return readView(inverted, reading);
    }
    for (const cv::Rect& region : *regions) {
        cv::bitwise_not(gray(region), inverted);
        if (ZXing::Results found = readView(inverted, reading); !found.empty())
            return found;
    }
    return {};
}

// Dark-on-light codes first; the inverted picture is read when they are not enough.
std::vector<Barcode> read(const CameraFrame& frame, Reading reading) {
    std::vector<Barcode> codes;
    if (frame.isEmpty())
        return codes;
    const cv::Mat gray = luminanceOf(frame);
    collect(readView(gray, reading), codes);
    if (codes.empty() || reading == Reading::EveryCode)
        collect(readInverted(gray, reading), codes);
    return codes;
}

} // namespace

BarcodeDecoder::BarcodeDecoder() = default;

BarcodeDecoder::~BarcodeDecoder() {
    closed_ = true; // a continuation of a failed decode may ask for another one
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
    auto codes = read(frame, Reading::FirstCode);
    if (codes.empty())
        return std::nullopt;
    return std::move(codes.front());
}

std::vector<Barcode> BarcodeDecoder::decodeAll(const CameraFrame& frame) const {
    return read(frame, Reading::EveryCode);
}

Operation<std::optional<Barcode>> BarcodeDecoder::decodeInBackground(CameraFrame frame) {
    if (closed_)
        return Operation<std::optional<Barcode>>::failed("the barcode decoder was closed");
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
