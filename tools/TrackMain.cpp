// tromo-track: runs only the image-target tracker over a video or a folder of frames.
//
//   tromo-track --dataset NAME --input FILE|DIR [--fx F --fy F --cx X --cy Y] [--max-targets N] [--threads N]
//
// Prints `FRAME TARGET tx ty tz rx ry rz` for every target seen in every frame (FRAME counts from 0 in input
// order; the pose as TargetPose states it, in units of the dataset's width) and last `fps F`, frames tracked
// per second of tracking time. Every frame is read before the clock starts, so decoding is not counted.
// --threads lets OpenCV's own loops use that many threads; the default is one.

#include "platform/vision/FrameTracker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tromo::platform;

namespace {

int usage() {
    std::fputs(
        "usage: tromo-track --dataset NAME --input FILE|DIR [--fx F --fy F --cx X --cy Y] [--max-targets N] "
        "[--threads N]\n",
        stderr);
    return 2;
}

CameraFrame frameOf(const cv::Mat& bgr, long index) {
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    CameraFrame frame;
    frame.width = rgb.cols;
    frame.height = rgb.rows;
    frame.index = index;
    frame.pixels = std::make_shared<const std::vector<std::uint8_t>>(rgb.data, rgb.data + rgb.total() * 3);
    return frame;
}

// Every frame of a folder (sorted by file name) or a video, decoded up front.
std::optional<std::vector<CameraFrame>> readFrames(const std::string& input) {
    std::vector<CameraFrame> frames;
    if (std::filesystem::is_directory(input)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(input))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const cv::Mat bgr = cv::imread(file.string(), cv::IMREAD_COLOR);
            if (!bgr.empty())
                frames.push_back(frameOf(bgr, static_cast<long>(frames.size())));
        }
    } else {
        cv::VideoCapture video(input);
        if (!video.isOpened())
            return std::nullopt;
        for (cv::Mat bgr; video.read(bgr);)
            frames.push_back(frameOf(bgr, static_cast<long>(frames.size())));
    }
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    std::string dataset, input;
    std::optional<double> fx, fy, cx, cy;
    FrameTracker::Options options;
    int threads = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (arg == "--dataset")
            dataset = value;
        else if (arg == "--input")
            input = value;
        else if (arg == "--fx")
            fx = std::atof(value);
        else if (arg == "--fy")
            fy = std::atof(value);
        else if (arg == "--cx")
            cx = std::atof(value);
        else if (arg == "--cy")
            cy = std::atof(value);
        else if (arg == "--max-targets")
            options.maxTargets = std::max(1, std::atoi(value));
        else if (arg == "--threads")
            threads = std::max(1, std::atoi(value));
        else
            return usage();
    }
    if (dataset.empty() || input.empty())
        return usage();
    setVisionThreads(threads);

    auto loaded = TargetDataset::load(dataset);
    if (!loaded.ok()) {
        std::fprintf(stderr, "tromo-track: %s\n", loaded.error().describe().c_str());
        return 1;
    }
    auto created = FrameTracker::create({loaded.value()}, options);
    if (!created.ok()) {
        std::fprintf(stderr, "tromo-track: %s\n", created.error().describe().c_str());
        return 1;
    }
    FrameTracker& tracker = *created.value();
    const auto frames = readFrames(input);
    if (!frames || frames->empty()) {
        std::fprintf(stderr, "tromo-track: no frames in %s\n", input.c_str());
        return 1;
    }
    CameraIntrinsics camera = CameraIntrinsics::defaultFor(frames->front().width, frames->front().height);
    camera.fx = fx.value_or(camera.fx);
    camera.fy = fy.value_or(camera.fy);
    camera.cx = cx.value_or(camera.cx);
    camera.cy = cy.value_or(camera.cy);
    tracker.setIntrinsics(camera);

    std::vector<TrackingResult> results;
    results.reserve(frames->size());
    const auto start = std::chrono::steady_clock::now();
    for (const CameraFrame& frame : *frames)
        results.push_back(tracker.track(frame));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (std::size_t i = 0; i < results.size(); ++i)
        for (const TrackedTarget& t : results[i].seen)
            std::printf("%zu %s %.6f %.6f %.6f %.6f %.6f %.6f\n", i, t.name.c_str(), t.pose.translation[0],
                        t.pose.translation[1], t.pose.translation[2], t.pose.rotation[0], t.pose.rotation[1],
                        t.pose.rotation[2]);
    std::printf("fps %.1f\n", static_cast<double>(results.size()) / std::max(seconds, 1e-9));
    return 0;
}
