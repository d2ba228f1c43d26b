#pragma once

#include "platform/engine/Result.h"
#include "platform/vision/CameraSource.h"
#include "platform/vision/SyntheticScene.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tromo::platform {

// How a synthetic camera hands out its frames.
enum class SyntheticPacing {
    RealTime, // a worker thread renders the scene at its frame rate; frames not taken in time are dropped
    Stepped,  // every takeNewestFrame() renders the next frame: repeatable, as fast as the caller goes
};

// A camera source that plays a synthetic scene once from its first frame to its last, then ends. A frame's
// `index` is its index in the scene, so `scene().render(frame.index).truth` is the ground truth of the
// frame it delivered (in real time, frames that were dropped leave gaps in the indices).
class SyntheticCameraSource final : public CameraSource {
public:
    static Result<std::unique_ptr<SyntheticCameraSource>> open(const std::string& scenarioPath,
                                                               SyntheticPacing pacing);

    SyntheticCameraSource(std::unique_ptr<SyntheticScene> scene, std::string name, SyntheticPacing pacing);
    ~SyntheticCameraSource() override;
    SyntheticCameraSource(const SyntheticCameraSource&) = delete;
    SyntheticCameraSource& operator=(const SyntheticCameraSource&) = delete;

    // Starts from the scene's first frame, also after the scene ended or the source was stopped.
    CameraStatus start() override;
    void stop() override;
    CameraStatus status() const override;
    std::string statusText() const override;
    std::optional<CameraFrame> takeNewestFrame() override;

    const SyntheticScene& scene() const { return *scene_; }

private:
    void play();

    const std::unique_ptr<SyntheticScene> scene_;
    const std::string name_;
    const SyntheticPacing pacing_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool started_ = false;
    bool stopping_ = false;
    int nextIndex_ = 0;
    std::optional<CameraFrame> newest_;
    std::thread worker_;
};

// The synthetic camera in real time, as the app and the tools open it for `--camera synthetic:FILE`.
Result<std::unique_ptr<CameraSource>> openSyntheticCameraSource(const std::string& scenarioPath);

} // namespace tromo::platform
