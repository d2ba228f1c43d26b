#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/content/ContentEntry.h"
#include "platform/engine/Result.h"

namespace tromo::platform {

// A video clip of the content catalogue, described by a small JSON document:
// { "width": 270, "height": 480, "frameCount": 120, "frameRate": 15, "file": "intro.mp4" }, written by
// tromo-clip from the file itself. The headless front end plays it by time alone; the desktop front end
// decodes `file`.
struct VideoClip {
    // Bounds of a description the app accepts: beyond them a clip is damaged, not large.
    static constexpr int kMaxSide = 16384;
    static constexpr long kMaxFrames = 10'000'000; // a day at 120 frames a second
    static constexpr double kMaxFrameRate = 1000;

    std::string name;
    int width = 0;
    int height = 0;
    long frameCount = 0;
    double frameRate = 30;
    std::string file;
    // `file` beside the description, relative to the content folder: "video/intro.mp4".
    std::string source;

    double length() const { return frameRate > 0 ? static_cast<double>(frameCount) / frameRate : 0; }

    static Result<VideoClip> fromContent(const ContentEntry& entry, std::string_view bytes);
};

} // namespace tromo::platform
