/*
 * Records frames from a picture source into a bounded buffer and writes them to GIF files on
 * worker threads. Update drives both halves: it captures frames at the chosen rate, then collects
 * what the workers have left in their Save objects and runs the callbacks on its own thread. A
 * Save's mutex guards its progress and outcome, the data both threads touch. A worker holds a raw
 * pointer to its Save, so it must be joined before that Save is destroyed.
 */
#include "platform/gif/GifEncoder.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManagerInstance.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tromo::platform {

Ref<GifEncoder> GifEncoder::instance;

// TROMO_FIELD uses the member's own name as the field name, so renaming a member here also changes
// the name that scene data must use.
void GifEncoder::bind(TypeBuilder<GifEncoder>& b) {
    b.TROMO_FIELD(framePerSecond)
        .TROMO_FIELD(width)
        .TROMO_FIELD(height)
        .TROMO_FIELD(paletteSize)
        .TROMO_FIELD(quantizerSpeed)
        .TROMO_FIELD(repeat)
        .TROMO_FIELD(bufferSeconds)
        .TROMO_FIELD(saveFolder);
}

GifEncoder::~GifEncoder() {
    endSaves();
}

void GifEncoder::Awake() {
    claimManagerInstance(instance, *this);
}

// Buffer length in frames, at least 1: 3 seconds at 15 frames a second give 45.
std::size_t GifEncoder::capacity() const {
    return static_cast<std::size_t>(
        std::max(1L, std::lround(static_cast<double>(bufferSeconds) * framePerSecond)));
}

GifFileSettings GifEncoder::fileSettings() const {
    GifFileSettings settings;
    settings.framesPerSecond = framePerSecond;
    settings.paletteSize = paletteSize;
    settings.quantizerSpeed = quantizerSpeed;
    settings.repeat = repeat;
    return settings;
}

void GifEncoder::startRecording(std::function<void(float)> onProgress, std::function<void()> onDurationMax,
                                AutoClear autoClear) {
    frames_.clear();
    sinceFrame_ = 0;
    onRecordProgress_ = std::move(onProgress);
    onDurationMax_ = std::move(onDurationMax);
    autoClear_ = autoClear;
    recording_ = true;
    // The first frame is the view at the moment recording starts.
    captureFrame();
}

void GifEncoder::stopRecording() {
    recording_ = false;
}

// Also cancels saves in progress; their callbacks will not be called.
void GifEncoder::discard() {
    recording_ = false;
    frames_.clear();
    endSaves();
}

int GifEncoder::stopAndSave(std::function<void()> onPreProcessingDone,
                            std::function<void(int, float)> onProgress,
                            std::function<void(int, std::string)> onFileSaved, std::string fileName) {
    recording_ = false;
    auto save = std::make_unique<Save>();
    save->id = nextSaveId_++;
    save->onProgress = std::move(onProgress);
    save->onFileSaved = std::move(onFileSaved);
    const std::string path = (std::filesystem::path(folder()) / (fileName + ".gif")).string();
    // Moves the pictures rather than copying them. The moved-from shells are then cleared, so a
    // new recording can start while the worker writes.
    std::vector<Picture> frames(std::make_move_iterator(frames_.begin()),
                                std::make_move_iterator(frames_.end()));
    frames_.clear();
    // The address stays valid when saves_ grows, because only the unique_ptr moves. The settings
    // are captured by value, so later field changes do not reach this save.
    Save* shared = save.get();
    save->worker = std::thread([shared, path, frames = std::move(frames), settings = fileSettings()] {
        Result<Done> written = writeGifFile(
            path, frames, settings,
            [shared](float part) {
                // Runs on the worker: progress is only queued here, and deliver passes it on.
                std::lock_guard lock(shared->mutex);
                shared->progress.push_back(part);
            },
            &shared->cancel);
        std::lock_guard lock(shared->mutex);
        if (written.ok())
            shared->outcome.emplace(path);
        else
            shared->outcome.emplace(written.error());
    });
    // The id is copied before the callback, which may discard the save.
    const int id = save->id;
    saves_.push_back(std::move(save));
    if (onPreProcessingDone)
        onPreProcessingDone();
    return id;
}

void GifEncoder::Update() {
    if (recording_) {
        sinceFrame_ += Time::deltaTime();
        const float step = 1.0f / static_cast<float>(std::max(1, framePerSecond));
        // Leftover time carries over: at 10 frames a second a delta of 0.25 captures twice and
        // keeps 0.05. recording_ is tested again each time because captureFrame or its callbacks
        // can end the recording.
        while (recording_ && sinceFrame_ >= step) {
            sinceFrame_ -= step;
            captureFrame();
        }
    }
    // Callbacks may start or discard saves, so walk the saves by id, not by iterator.
    std::vector<int> ids;
    for (const auto& save : saves_)
        ids.push_back(save->id);
    Ref<GifEncoder> self(this);
    for (int id : ids) {
        auto it = std::find_if(saves_.begin(), saves_.end(), [id](const auto& s) { return s->id == id; });
        if (it == saves_.end())
            continue;
        deliver(**it);
        if (!self)
            return;
    }
}

void GifEncoder::captureFrame() {
    const auto source = source_.lock();
    std::optional<Picture> view = source ? source->readFrame() : std::nullopt;
    // With no source or no picture yet, this capture is skipped and the buffer stays as it is.
    if (!view || view->isEmpty())
        return;
    Picture frame =
        view->width == width && view->height == height ? std::move(*view) : view->fitted(width, height);
    if (frames_.size() >= capacity()) {
        // A full buffer either ends the recording, dropping the new frame, or loses its oldest
        // frame to make room. With capacity 45 the limit is noticed at the 46th capture, not when
        // the 45th is stored.
        if (autoClear_ == AutoClear::No) {
            recording_ = false;
            // Called through a copy, since the callback may start a new recording and so replace
            // the member while it runs.
            if (auto atMax = onDurationMax_)
                atMax();
            return;
        }
        frames_.pop_front();
    }
    frames_.push_back(std::move(frame));
    if (auto progress = onRecordProgress_)
        progress(static_cast<float>(frames_.size()) / static_cast<float>(capacity()));
}

void GifEncoder::deliver(Save& save) {
    std::vector<float> progress;
    std::optional<Result<std::string>> outcome;
    {
        std::lock_guard lock(save.mutex);
        // Taking the whole batch keeps the lock short, so the worker does not wait while callbacks
        // run.
        progress.swap(save.progress);
        if (save.outcome)
            outcome = std::move(save.outcome);
    }
    const int id = save.id;
    auto onProgress = save.onProgress;
    auto onFileSaved = save.onFileSaved;
    if (outcome) {
        // The outcome is the last thing a worker sets, so this join hardly waits. It must come
        // before the erase, because destroying a thread that is still joinable terminates the
        // program.
        save.worker.join();
        std::erase_if(saves_, [id](const auto& s) { return s->id == id; });
    }
    // From here `save` may be gone; the callbacks are copies.
    Ref<GifEncoder> self(this);
    for (float part : progress) {
        if (onProgress)
            onProgress(id, part);
        if (!self)
            return;
    }
    if (!outcome)
        return;
    if (outcome->ok()) {
        lastFailure_.reset();
        if (onFileSaved)
            onFileSaved(id, outcome->value());
    } else {
        // On failure onFileSaved is not called; listeners learn of it through saveFailed.
        lastFailure_ = outcome->error();
        Log::warning("GIF save failed: " + outcome->error().describe());
        saveFailed.invoke(id, outcome->error());
    }
}

void GifEncoder::endSaves() {
    // A cancelled worker stops at its next frame, so joining here is short.
    for (auto& save : saves_)
        save->cancel = true;
    for (auto& save : saves_) {
        if (save->worker.joinable())
            save->worker.join();
        // A write that finished before it saw the cancel leaves a file nobody will be told of.
        if (save->outcome && save->outcome->ok()) {
            std::error_code ignored;
            std::filesystem::remove(save->outcome->value(), ignored);
        }
    }
    saves_.clear();
}

void GifEncoder::OnDestroy() {
    recording_ = false;
    // The destructor calls this again, which then finds no saves and does nothing.
    endSaves();
    // Another encoder may hold the instance by now, so it is cleared only if it is this one.
    if (instance.get() == this)
        instance = nullptr;
}

std::string GifEncoder::folder() const {
    if (!saveFolder.empty())
        return saveFolder;
    return std::filesystem::temp_directory_path().string();
}

} // namespace tromo::platform
