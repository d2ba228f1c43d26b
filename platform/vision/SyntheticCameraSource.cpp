#include "platform/vision/SyntheticCameraSource.h"

#include <chrono>
#include <filesystem>

namespace tromo::platform {

Result<std::unique_ptr<SyntheticCameraSource>> SyntheticCameraSource::open(const std::string& scenarioPath,
                                                                           SyntheticPacing pacing) {
    auto scene = SyntheticScene::load(scenarioPath);
    if (!scene.ok())
        return scene.error();
    return std::make_unique<SyntheticCameraSource>(
        std::move(scene).value(), std::filesystem::path(scenarioPath).filename().string(), pacing);
}

SyntheticCameraSource::SyntheticCameraSource(std::unique_ptr<SyntheticScene> scene, std::string name,
                                             SyntheticPacing pacing)
    : scene_(std::move(scene)), name_(std::move(name)), pacing_(pacing) {}

SyntheticCameraSource::~SyntheticCameraSource() {
    stop();
}

CameraStatus SyntheticCameraSource::start() {
    stop();
    std::lock_guard lock(mutex_);
    running_ = true;
    started_ = true;
    nextIndex_ = 0;
    newest_.reset();
    if (pacing_ == SyntheticPacing::RealTime)
        worker_ = std::thread([this] { play(); });
    return CameraStatus::Running;
}

void SyntheticCameraSource::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        running_ = false;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

CameraStatus SyntheticCameraSource::status() const {
    std::lock_guard lock(mutex_);
    // A synthetic scene that is not playing has no more frames to give, which is what Ended says.
    return running_ ? CameraStatus::Running : CameraStatus::Ended;
}

std::string SyntheticCameraSource::statusText() const {
    std::lock_guard lock(mutex_);
    if (running_)
        return "Synthetic camera " + name_ + " is playing";
    if (!started_)
        return "Synthetic camera " + name_ + " is not started";
    return "Synthetic camera " + name_ + " stopped after frame " + std::to_string(nextIndex_) + " of " +
           std::to_string(scene_->frameCount());
}

std::optional<CameraFrame> SyntheticCameraSource::takeNewestFrame() {
    if (pacing_ == SyntheticPacing::RealTime) {
        std::lock_guard lock(mutex_);
        std::optional<CameraFrame> frame = std::move(newest_);
        newest_.reset();
        return frame;
    }
    int index = 0;
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return std::nullopt;
        if (nextIndex_ >= scene_->frameCount()) {
            running_ = false;
            return std::nullopt;
        }
        index = nextIndex_++;
    }
    return scene_->render(index).frame;
}

// Renders each frame ahead of its time and publishes it when its time comes. When rendering falls behind,
// frames whose time has already passed are skipped, as a camera drops what nobody took.
void SyntheticCameraSource::play() {
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    const auto due = [&](int index) {
        return begin + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(index / scene_->frameRate()));
    };
    const int count = scene_->frameCount();
    int index = 0;
    while (index < count) {
        CameraFrame frame = scene_->render(index).frame;
        std::unique_lock lock(mutex_);
        if (wake_.wait_until(lock, due(index), [this] { return stopping_; }))
            return;
        newest_ = std::move(frame);
        nextIndex_ = index + 1;
        lock.unlock();
        // The next frame to render is the first whose time has not come yet.
        do
            ++index;
        while (index + 1 < count && due(index + 1) <= Clock::now());
    }
    std::lock_guard lock(mutex_);
    running_ = false;
}

Result<std::unique_ptr<CameraSource>> openSyntheticCameraSource(const std::string& scenarioPath) {
    auto source = SyntheticCameraSource::open(scenarioPath, SyntheticPacing::RealTime);
    if (!source.ok())
        return source.error();
    return std::unique_ptr<CameraSource>(std::move(source).value());
}

} // namespace tromo::platform
