#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/gif/GifFileWriter.h"
#include "platform/gif/GifFrameSource.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tromo::platform {

enum class AutoClear { No, Yes };

// Records a camera view into an animated GIF: while recording it keeps the last frames of its source in a
// ring buffer at its own frame rate and size; saving hands the frames to a worker thread, which quantises
// them in parallel and writes the file; progress and the saved path come back on the main thread. One
// lives in the app, reachable through `instance`.
class GifEncoder : public Component {
    TROMO_COMPONENT(GifEncoder)
public:
    // The encoder's own settings, given with the scene.
    int framePerSecond = 15;
    int width = 480;
    int height = 270;
    int paletteSize = 256;
    int quantizerSpeed = 8;
    int repeat = 0;
    // The length of the frame buffer.
    float bufferSeconds = 15;
    // Where saved files go; empty: the persistent data folder.
    std::string saveFolder;

    static Ref<GifEncoder> instance;

    // The view recorded from. The encoder holds it weakly: the view may go away while recording.
    void setFrameSource(std::weak_ptr<GifFrameSource> source) { source_ = std::move(source); }

    bool isRecording() const { return recording_; }
    // Starts a new recording, forgetting any earlier frames. `onProgress` gets the part of the buffer
    // filled (0..1) each frame recorded; with `AutoClear::Yes` the oldest frames give way once it is full,
    // otherwise recording stops there and `onDurationMax` runs.
    void startRecording(std::function<void(float)> onProgress, std::function<void()> onDurationMax,
                        AutoClear autoClear);
    // Stops taking frames and keeps those taken.
    void stopRecording();
    // Stops and writes the frames to `fileName` + ".gif" in the save folder, on a worker thread. The
    // callbacks run on the main thread: `onPreProcessingDone` when the frames are handed over, `onProgress`
    // with the save's id and the part written, `onFileSaved` with the id and the file's full path.
    // Returns the save's id.
    int stopAndSave(std::function<void()> onPreProcessingDone, std::function<void(int, float)> onProgress,
                    std::function<void(int, std::string)> onFileSaved, std::string fileName);
    // Drops the recorded frames, and abandons a save still writing: its callbacks do not run and its file is
    // never written.
    void discard();

    std::size_t frameCount() const { return frames_.size(); }
    std::size_t capacity() const;
    // The settings of the files it writes.
    GifFileSettings fileSettings() const;
    // Why the last save failed, once it has; none after a save that succeeded.
    const std::optional<Error>& lastFailure() const { return lastFailure_; }
    // A save that could not write its file (no frames, a full disk), by its id, on the main thread: the
    // saved callback of that save never runs.
    Event<int, const Error&> saveFailed;

    ~GifEncoder() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Save {
        int id = 0;
        std::atomic<bool> cancel{false};
        std::thread worker;
        std::function<void(int, float)> onProgress;
        std::function<void(int, std::string)> onFileSaved;
        // Shared with the worker.
        std::mutex mutex;
        std::vector<float> progress;
        std::optional<Result<std::string>> outcome;
    };

    void captureFrame();
    void deliver(Save& save);
    void endSaves();
    std::string folder() const;

    bool recording_ = false;
    AutoClear autoClear_ = AutoClear::Yes;
    std::function<void(float)> onRecordProgress_;
    std::function<void()> onDurationMax_;
    std::weak_ptr<GifFrameSource> source_;
    std::deque<Picture> frames_;
    float sinceFrame_ = 0;
    int nextSaveId_ = 1;
    std::vector<std::unique_ptr<Save>> saves_;
    std::optional<Error> lastFailure_;
};

} // namespace tromo::platform
