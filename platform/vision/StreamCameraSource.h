#pragma once

#include "platform/vision/CameraSource.h"
#include "platform/vision/CameraSources.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace tromo::platform {

// Where a stream source gets its pictures from: a device, a video, a folder, a picture. Only the grabbing
// thread calls read(); open() and close() run while that thread is not running.
class FrameReader {
public:
    struct Opened {
        CameraStatus status = CameraStatus::Running;
        std::string text; // why, when the status is not Running
    };

    virtual ~FrameReader() = default;

    // Opens the file or device afresh, so that the next read starts again at frame 0.
    virtual Opened open() = 0;
    virtual void close() = 0;
    // Frames per second the pictures are meant to be shown at; 0 for a device, which sets its own pace.
    virtual double frameRate() const = 0;
    // Frame `index`, asked for in rising order with gaps for frames that are skipped. When the stream ends
    // before `index`, its last frame not read yet, under that frame's own index; none when nothing is left.
    // A device ignores the index and gives its next picture, with its own timestamp.
    virtual std::optional<CameraFrame> read(long index) = 0;
    // The line for statusText() once read() has given none.
    virtual std::string endText() const = 0;
};

// A camera source over a frame reader: grabbing runs on a thread of its own, paced as the options say.
// A device always runs in real time, since nobody can make a camera wait.
class StreamCameraSource final : public CameraSource {
public:
    StreamCameraSource(std::unique_ptr<FrameReader> reader, CameraOptions options);
    ~StreamCameraSource() override;
    StreamCameraSource(const StreamCameraSource&) = delete;
    StreamCameraSource& operator=(const StreamCameraSource&) = delete;

    CameraStatus start() override;
    void stop() override;
    CameraStatus status() const override;
    std::string statusText() const override;
    std::optional<CameraFrame> takeNewestFrame() override;

private:
    bool clocked() const;
    void readInRealTime(std::stop_token stop);
    void readOnRequest(std::stop_token stop);
    std::optional<CameraFrame> takeDueFrame();
    // Stamps the frame and hands it over; false once the stream has ended.
    bool publish(std::optional<CameraFrame> frame, std::optional<CameraFrame>& slot);

    std::unique_ptr<FrameReader> reader_;
    CameraOptions options_;
    double rate_ = 0;
    double startTime_ = 0; // by the options' clock, when grabbing started
    long lastTaken_ = -1;  // index of the frame the last take gave

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    CameraStatus status_ = CameraStatus::Ended;
    std::string statusText_ = "the camera is not started";
    bool ended_ = false;
    // Real time: the newest frame not taken yet. Clocked: the frame read ahead for the next take.
    std::optional<CameraFrame> ready_;
    long wanted_ = 0;      // clocked: the frame the main thread waits for
    std::jthread grabber_; // last: stopped and joined before the members it uses go
};

} // namespace tromo::platform
