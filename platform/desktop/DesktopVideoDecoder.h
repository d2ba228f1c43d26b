#pragma once

#include "platform/render/VideoDecoder.h"

#include <filesystem>

namespace tromo::platform {

// Whether a player that asks for a frame waits for it to be decoded. A window in real time never waits
// (it shows the newest picture ready); a run on a virtual clock waits, so that it sees the same pictures
// every time however fast the machine decodes.
enum class WaitForFrames { No, Yes };

// Video clips of the content folder decoded with OpenCV's video input (its FFmpeg back end), each on a
// worker thread of its own that keeps a few frames ready ahead of its player and steps over, without
// converting them, the frames the player has already passed.
class DesktopVideoDecoder final : public VideoDecoder {
public:
    DesktopVideoDecoder(std::filesystem::path contentRoot, WaitForFrames wait);

    Result<std::unique_ptr<VideoStream>> open(const VideoClip& clip) override;

private:
    std::filesystem::path contentRoot_;
    WaitForFrames wait_;
};

} // namespace tromo::platform
