#include "platform/desktop/DesktopVideoDecoder.h"

#include "platform/desktop/ContentFile.h"
#include "platform/engine/Log.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <stop_token>
#include <thread>
#include <utility>

namespace tromo::platform {
namespace {

// Frames decoded ahead of the one the player last asked for: enough to ride out a slow frame, few
// enough that a tall clip does not hold much memory.
constexpr long kAhead = 4;

// OpenCV reports some failures by throwing; here they fail the step like a file that stops giving frames,
// since nothing may throw out of the worker thread or across a frame. `why` gets OpenCV's words.
template <class Step> bool guarded(Step step, std::string& why) noexcept {
    try {
        return step();
    } catch (const cv::Exception& e) {
        why = e.what();
        return false;
    }
}

std::optional<VideoFrame> toFrame(const cv::Mat& bgr, long index) {
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return std::nullopt;
    auto rgb = std::make_shared<std::vector<std::uint8_t>>(bgr.total() * 3);
    cv::Mat view(bgr.rows, bgr.cols, CV_8UC3, rgb->data());
    cv::cvtColor(bgr, view, cv::COLOR_BGR2RGB);
    return VideoFrame{index, bgr.cols, bgr.rows, std::move(rgb)};
}

// One open clip. The worker owns the capture once it runs; the main thread only reads the frames it has
// queued and says which frame it wants.
class DecodedStream final : public VideoStream {
public:
    DecodedStream(cv::VideoCapture capture, std::filesystem::path path, VideoFrame first, WaitForFrames wait)
        : capture_(std::move(capture)), path_(std::move(path)), wait_(wait) {
        ready_.push_back(std::move(first));
        next_ = 1;
        worker_ = std::jthread([this](std::stop_token stop) { decode(stop); });
    }
    ~DecodedStream() override {
        worker_.request_stop();
        worker_.join();
    }

    std::optional<VideoFrame> frame(long index) override {
        std::unique_lock lock(mutex_);
        const long oldest = ready_.empty() ? next_ : ready_.front().index;
        if (index < oldest && restartAt_ < 0) {
            // Back to an earlier frame (a loop, a replay): decode again from the start.
            ready_.clear();
            restartAt_ = index;
            ended_ = false;
        }
        wanted_ = restartAt_ >= 0 ? index : std::max(wanted_, index);
        for (;;) {
            // Keep the newest frame not after `index`: it is shown until a later one is ready.
            while (ready_.size() > 1 && ready_[1].index <= index)
                ready_.pop_front();
            changed_.notify_all();
            const bool exact = !ready_.empty() && ready_.front().index == index;
            const bool passed = restartAt_ < 0 && (next_ > index || ended_);
            if (exact || passed || wait_ == WaitForFrames::No)
                break;
            changed_.wait(lock);
        }
        if (!failure_.empty())
            Log::warning("video: " + path_.filename().string() + ": " + std::exchange(failure_, {}));
        if (ready_.empty() || ready_.front().index > index)
            return std::nullopt;
        return ready_.front();
    }

private:
    void decode(std::stop_token stop) {
        cv::Mat bgr;
        std::string why;
        for (;;) {
            long index = 0;
            bool skip = false;
            {
                std::unique_lock lock(mutex_);
                const bool woke = changed_.wait(lock, stop, [this] {
                    return restartAt_ >= 0 || (!ended_ && next_ <= wanted_ + kAhead &&
                                               static_cast<long>(ready_.size()) <= kAhead);
                });
                if (!woke)
                    return;
                if (restartAt_ >= 0) {
                    restartAt_ = -1;
                    next_ = 0;
                    lock.unlock();
                    guarded([this] { return capture_.open(path_.string(), cv::CAP_FFMPEG); }, why);
                    lock.lock();
                    if (!capture_.isOpened()) {
                        ended_ = true;
                        failure_ = std::exchange(why, {});
                        changed_.notify_all();
                        continue;
                    }
                }
                index = next_;
                skip = index < wanted_;
            }
            // Frames the player has passed are only stepped over, never converted.
            const bool read = guarded([&] { return skip ? capture_.grab() : capture_.read(bgr); }, why);
            std::optional<VideoFrame> picture = read && !skip ? toFrame(bgr, index) : std::nullopt;
            std::lock_guard lock(mutex_);
            if (restartAt_ >= 0)
                continue; // asked to start over while decoding: the frame is stale
            if (!read || (!skip && !picture)) {
                ended_ = true;
                failure_ = std::exchange(why, {});
            } else {
                if (picture)
                    ready_.push_back(std::move(*picture));
                ++next_;
            }
            changed_.notify_all();
        }
    }

    cv::VideoCapture capture_;
    const std::filesystem::path path_;
    const WaitForFrames wait_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<VideoFrame> ready_; // rising indices
    long next_ = 0;                // the next frame the capture gives
    long wanted_ = 0;              // the newest frame the player asked for
    long restartAt_ = -1;          // set when the player went back, until the worker reopens the file
    bool ended_ = false;           // the file gave no more frames
    std::string failure_;          // why decoding failed, for the main thread to log
    std::jthread worker_;          // last: stopped and joined before the members it uses go
};

} // namespace

DesktopVideoDecoder::DesktopVideoDecoder(std::filesystem::path contentRoot, WaitForFrames wait)
    : contentRoot_(std::move(contentRoot)), wait_(wait) {}

Result<std::unique_ptr<VideoStream>> DesktopVideoDecoder::open(const VideoClip& clip) {
    auto path = contentFile(contentRoot_, clip.source);
    if (!path.ok())
        return path.error();
    if (!std::filesystem::is_regular_file(*path))
        return Error::notFound("no video file " + clip.source);
    cv::VideoCapture capture;
    std::string why;
    if (!guarded([&] { return capture.open(path->string(), cv::CAP_FFMPEG); }, why) || !capture.isOpened())
        return Error::of(Error::Kind::BadData, clip.source + " is not a video this machine can decode", why);
    cv::Mat bgr;
    auto first = guarded([&] { return capture.read(bgr); }, why) ? toFrame(bgr, 0) : std::nullopt;
    if (!first)
        return Error::of(Error::Kind::BadData, clip.source + " holds no picture that can be decoded", why);
    const int width = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH));
    const int height = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    const double rate = capture.get(cv::CAP_PROP_FPS);
    const long count = std::lround(capture.get(cv::CAP_PROP_FRAME_COUNT));
    if (width != clip.width || height != clip.height || std::abs(rate - clip.frameRate) > 0.01 ||
        count != clip.frameCount) {
        // The player keeps the description's timing; the pictures are what the file holds.
        Log::warning("video: " + clip.source + " is " + std::to_string(width) + "x" + std::to_string(height) +
                     " at " + std::to_string(rate) + " frames a second with " + std::to_string(count) +
                     " frames, not as its description says");
    }
    return std::unique_ptr<VideoStream>(
        std::make_unique<DecodedStream>(std::move(capture), std::move(*path), std::move(*first), wait_));
}

} // namespace tromo::platform
