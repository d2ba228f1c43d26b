#include "platform/vision/StreamCameraSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tromo::platform {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A frame counts as due up to a thousandth of a frame early, so that a clock adding up 1/30 s steps in
// float reaches frame 30 at "one second" and not one step later.
constexpr double kDueSlack = 1e-3;

long dueIndex(double elapsedSeconds, double rate) {
    return static_cast<long>(std::floor(elapsedSeconds * rate + kDueSlack));
}

} // namespace

StreamCameraSource::StreamCameraSource(std::unique_ptr<FrameReader> reader, CameraOptions options)
    : reader_(std::move(reader)), options_(std::move(options)) {
    if (!options_.clock)
        options_.clock = steadySeconds;
}

StreamCameraSource::~StreamCameraSource() {
    stop();
}

bool StreamCameraSource::clocked() const {
    return options_.pacing == FramePacing::Clocked && rate_ > 0;
}

CameraStatus StreamCameraSource::start() {
    stop();
    const FrameReader::Opened opened = reader_->open();
    rate_ = reader_->frameRate();
    {
        std::lock_guard lock(mutex_);
        status_ = opened.status;
        statusText_ = opened.text;
        ended_ = false;
        ready_.reset();
        wanted_ = 0;
    }
    if (opened.status != CameraStatus::Running) {
        reader_->close();
        return opened.status;
    }
    lastTaken_ = -1;
    startTime_ = options_.clock();
    if (clocked())
        grabber_ = std::jthread([this](std::stop_token stop) { readOnRequest(stop); });
    else
        grabber_ = std::jthread([this](std::stop_token stop) { readInRealTime(stop); });
    return CameraStatus::Running;
}

void StreamCameraSource::stop() {
    if (!grabber_.joinable())
        return;
    grabber_.request_stop();
    grabber_.join();
    reader_->close();
    std::lock_guard lock(mutex_);
    ready_.reset();
    if (status_ == CameraStatus::Running && !ended_) {
        status_ = CameraStatus::Ended;
        statusText_ = "the camera is stopped";
    }
}

CameraStatus StreamCameraSource::status() const {
    std::lock_guard lock(mutex_);
    // The stream's last frame still counts while it waits to be taken.
    return ended_ && !ready_ ? CameraStatus::Ended : status_;
}

std::string StreamCameraSource::statusText() const {
    std::lock_guard lock(mutex_);
    return ended_ && !ready_ ? reader_->endText() : statusText_;
}

std::optional<CameraFrame> StreamCameraSource::takeNewestFrame() {
    if (!grabber_.joinable())
        return std::nullopt;
    if (clocked())
        return takeDueFrame();
    std::lock_guard lock(mutex_);
    return std::exchange(ready_, std::nullopt);
}

std::optional<CameraFrame> StreamCameraSource::takeDueFrame() {
    const long due = dueIndex(options_.clock() - startTime_, rate_);
    if (due <= lastTaken_)
        return std::nullopt;
    std::unique_lock lock(mutex_);
    wanted_ = due;
    changed_.notify_all();
    // The frame read ahead is never later than the one due: only the main thread asks for later ones.
    changed_.wait(lock, [&] { return ended_ || (ready_ && ready_->index >= due); });
    if (!ready_)
        return std::nullopt;
    lastTaken_ = ready_->index;
    changed_.notify_all();
    return std::exchange(ready_, std::nullopt);
}

bool StreamCameraSource::publish(std::optional<CameraFrame> frame, std::optional<CameraFrame>& slot) {
    if (!frame) {
        ended_ = true;
        changed_.notify_all();
        return false;
    }
    if (rate_ > 0)
        frame->timestamp = static_cast<double>(frame->index) / rate_;
    slot = std::move(frame);
    changed_.notify_all();
    return true;
}

void StreamCameraSource::readInRealTime(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long index = 0;
    while (!stop.stop_requested()) {
        if (rate_ > 0) {
            // Frames whose time passed while the last one was read are skipped, so a slow reader stays on
            // time.
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            index = std::max(index, dueIndex(elapsed, rate_));
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(static_cast<double>(index) / rate_));
            std::unique_lock lock(mutex_);
            changed_.wait_until(lock, stop, due, [] { return false; });
            if (stop.stop_requested())
                return;
        }
        auto frame = reader_->read(index);
        std::lock_guard lock(mutex_);
        // A frame nobody took is replaced: the main thread only ever wants the newest.
        if (!publish(std::move(frame), ready_))
            return;
        index = ready_->index + 1;
    }
}

void StreamCameraSource::readOnRequest(std::stop_token stop) {
    long next = 0;
    for (;;) {
        long target = 0;
        {
            std::unique_lock lock(mutex_);
            // Reads one frame ahead, and again as soon as the main thread waits for a later one.
            if (!changed_.wait(lock, stop, [&] { return !ready_ || ready_->index < wanted_; }))
                return;
            target = std::max(next, wanted_);
        }
        auto frame = reader_->read(target);
        std::lock_guard lock(mutex_);
        if (!publish(std::move(frame), ready_))
            return;
        next = ready_->index + 1;
    }
}

} // namespace tromo::platform
