#pragma once

// The sample video clips of the content pack: a few seconds of simple animated frames with a title,
// written with OpenCV's video output and read back to describe what the file really holds.

#include "platform/engine/Math.h"
#include "platform/engine/Result.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace tromo::tools {

struct ClipPlan {
    std::string title;   // may be empty: a plain loop
    std::string caption; // a smaller line under the title; may be empty
    int width = 270;
    int height = 480;
    double frameRate = 15;
    long frameCount = 120;
    platform::Color backdrop{0.08f, 0.13f, 0.29f, 1}; // the navy of the app's screens
};

// What a video file holds, as OpenCV decodes it.
struct ClipFacts {
    int width = 0;
    int height = 0;
    double frameRate = 0;
    long frameCount = 0; // frames decoded, not the container's claim
};

// Renders the plan into `file` (an MP4: H.264 where this machine's writer has it, MPEG-4 otherwise) and
// reads it back. Every frame differs from the one before: an orange ball crosses the backdrop and a bar
// along the top fills as the clip plays.
platform::Result<ClipFacts> makeClip(const ClipPlan& plan, const std::filesystem::path& file);

// Decodes the whole file to learn its size, rate and frame count.
platform::Result<ClipFacts> readClipFacts(const std::filesystem::path& file);

// The catalogue's description of a clip: its facts and the file's name, which lies beside it.
nlohmann::ordered_json describeClip(const ClipFacts& facts, const std::string& fileName);

} // namespace tromo::tools
