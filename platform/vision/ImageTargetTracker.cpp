/*
 * Runs a FrameTracker on a worker thread and exchanges data with its callers through a few fields
 * guarded by one mutex. A submitted frame waits in a single slot, the worker takes it out and
 * tracks it, and the result queues until deliver() raises it on the calling thread. The tracker
 * itself is a local of run(), so it needs no lock. If loading fails, run() stores the error and
 * ends, and the started event is not raised.
 */
#include "platform/vision/ImageTargetTracker.h"

#include "platform/engine/Log.h"

#include <utility>

namespace tromo::platform {

ImageTargetTracker::ImageTargetTracker(std::vector<std::string> datasets, FrameTracker::Options options)
    : datasets_(std::move(datasets)), options_(options) {}

ImageTargetTracker::~ImageTargetTracker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The worker checks the stop flag only while waiting for a frame, so the join can last through
    // a dataset load or the frame in progress.
    if (worker_.joinable())
        worker_.join();
}

bool ImageTargetTracker::isInitialized() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

void ImageTargetTracker::initialize() {
    // A thread that has ended stays joinable until joined, so calling again after a failed load
    // does not retry it.
    if (!worker_.joinable())
        worker_ = std::thread([this] { run(); });
}

void ImageTargetTracker::submitFrame(const CameraFrame& frame) {
    {
        std::lock_guard lock(mutex_);
        // With A waiting, submitting B and then C before the worker returns leaves C and adds 2.
        if (waiting_)
            ++dropped_;
        waiting_ = frame;
    }
    wake_.notify_all();
}

void ImageTargetTracker::setIntrinsics(const CameraIntrinsics& camera) {
    std::lock_guard lock(mutex_);
    camera_ = camera;
}

std::optional<Error> ImageTargetTracker::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

long ImageTargetTracker::droppedFrames() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void ImageTargetTracker::deliver() {
    std::deque<TrackingResult> results;
    bool raiseStarted = false;
    {
        std::lock_guard lock(mutex_);
        results.swap(finished_);
        if (loaded_ && !startedRaised_)
            raiseStarted = startedRaised_ = true;
    }
    // Raised outside the lock: a listener may submit the next frame.
    if (raiseStarted)
        started.invoke();
    for (const TrackingResult& r : results)
        raise(r);
}

void ImageTargetTracker::run() {
    std::vector<TargetDataset> loaded;
    for (const std::string& path : datasets_) {
        auto dataset = TargetDataset::load(path);
        if (!dataset.ok()) {
            Log::error("tracker: " + dataset.error().describe());
            std::lock_guard lock(mutex_);
            failure_ = dataset.error();
            return;
        }
        loaded.push_back(std::move(dataset).value());
    }
    auto created = FrameTracker::create(loaded, options_);
    if (!created.ok()) {
        Log::error("tracker: " + created.error().describe());
        std::lock_guard lock(mutex_);
        failure_ = created.error();
        return;
    }
    std::unique_ptr<FrameTracker> tracker = std::move(created).value();
    Log::info("tracker: " + std::to_string(tracker->targetCount()) + " targets ready");
    std::unique_lock lock(mutex_);
    loaded_ = true;
    while (true) {
        // The predicate is tested before sleeping, so a frame submitted during loading is picked
        // up although its notification has passed.
        wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
        if (stopping_)
            return;
        // Emptying the slot here keeps a frame submitted during tracking from counting this one as
        // dropped.
        CameraFrame frame = *std::exchange(waiting_, std::nullopt);
        if (camera_)
            tracker->setIntrinsics(*camera_);
        lock.unlock();
        TrackingResult result = tracker->track(frame);
        lock.lock();
        finished_.push_back(std::move(result));
    }
}

} // namespace tromo::platform
