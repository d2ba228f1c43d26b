#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Result.h"
#include "platform/render/VideoClip.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tromo::platform {

// One decoded picture of a clip: RGB rows top to bottom, no padding.
struct VideoFrame {
    long index = 0;
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> rgb;
};

// An open clip that a player reads its pictures from, frame by frame, mostly in rising order.
class VideoStream {
public:
    virtual ~VideoStream() = default;
    // The picture of frame `index`, or the newest one before it while decoding has not caught up; none
    // before the first is ready or past a stream that ended early.
    virtual std::optional<VideoFrame> frame(long index) = 0;
};

// Where video players get their pictures from. Players keep time themselves, so that a clip lasts as
// long with or without pictures; a decoder only fills them in. The desktop front end installs one;
// without one (headless), players advance by time alone.
class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;

    // Opens the clip's file; an error when it is missing or cannot be decoded.
    virtual Result<std::unique_ptr<VideoStream>> open(const VideoClip& clip) = 0;

    static VideoDecoder* current();
    // Installs the decoder until the returned subscription is dropped.
    static Subscription install(VideoDecoder& decoder);
};

} // namespace tromo::platform
