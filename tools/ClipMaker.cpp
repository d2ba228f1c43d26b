/*
 * Renders a short animated clip frame by frame and learns what was written by decoding the file
 * again. makeClip checks the plan, opens a writer, draws each frame into one reused image and
 * hands the finished file to readClipFacts; describeClip turns such facts into JSON for the
 * catalogue. A picture depends only on the plan and the frame's index, so no state passes from one
 * frame to the next. Failures come back as error results.
 */
#include "tools/ClipMaker.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace tromo::tools {

using platform::Error;
using platform::Result;

namespace {

constexpr double kPi = 3.14159265358979323846;
const cv::Scalar kOrange(26, 122, 255); // the app's orange, as OpenCV's BGR
const cv::Scalar kWhite(255, 255, 255);

// OpenCV orders the channels blue, green, red. Values from 0 to 1 are scaled to 255 and rounded:
// 0.29 gives 73.95 and becomes 74.
cv::Scalar bgr(platform::Color c) {
    return {std::round(c.b * 255.0), std::round(c.g * 255.0), std::round(c.r * 255.0)};
}

// A line of text centred on `centreY`, as wide as at most `maxWidth`.
void centredText(cv::Mat& frame, const std::string& text, int centreY, int maxWidth, double scale,
                 int thickness) {
    if (text.empty())
        return;
    int baseline = 0;
    cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_DUPLEX, scale, thickness, &baseline);
    if (size.width > maxWidth) {
        // Text width grows about in proportion to the scale, so one correction is enough: 300
        // pixels against a limit of 243 multiply the scale by 0.81. The size is measured again
        // because the centring needs the new one.
        scale *= static_cast<double>(maxWidth) / size.width;
        size = cv::getTextSize(text, cv::FONT_HERSHEY_DUPLEX, scale, thickness, &baseline);
    }
    // putText takes the left end of the baseline and not a top corner, so half the text height is
    // added to bring the letters' middle onto centreY.
    const cv::Point at((frame.cols - size.width) / 2, centreY + size.height / 2);
    cv::putText(frame, text, at, cv::FONT_HERSHEY_DUPLEX, scale, kWhite, thickness, cv::LINE_AA);
}

void drawFrame(cv::Mat& frame, const ClipPlan& plan, long index) {
    const double w = frame.cols, h = frame.rows;
    // Runs from 0 on the first frame to 1 on the last, hence the division by frameCount - 1: index
    // 119 of 120 gives 119 / 119. A single frame would divide by zero and counts as finished.
    const double progress = plan.frameCount > 1 ? static_cast<double>(index) / (plan.frameCount - 1) : 1;
    // The image still holds the previous frame; without this fill the ball would leave a trail.
    frame.setTo(bgr(plan.backdrop));
    // A lighter band behind the title, as on the app's panels; a clip without one is a plain loop.
    if (!plan.title.empty())
        cv::rectangle(frame, cv::Rect(0, static_cast<int>(h * 0.14), frame.cols, static_cast<int>(h * 0.2)),
                      bgr(platform::Color::Lerp(plan.backdrop, platform::Color::white(), 0.12f)), cv::FILLED);
    // The shorter side sets the text and ball sizes, so they fit either orientation. At 270 x 480
    // the title gets a scale of about 1.23 and a thickness of 2.
    const double unit = std::min(w, h);
    centredText(frame, plan.title, static_cast<int>(h * 0.21), frame.cols * 9 / 10, unit / 220.0,
                std::max(1, static_cast<int>(unit / 120)));
    centredText(frame, plan.caption, static_cast<int>(h * 0.30), frame.cols * 9 / 10, unit / 420.0,
                std::max(1, static_cast<int>(unit / 240)));
    // The ball bounces across the lower half twice a clip, so neighbouring frames differ.
    const double phase = progress * 2 * kPi * 2;
    // The phase makes two full turns over the clip. The ball swings 35 percent of the width to
    // each side of the middle, while the absolute cosine keeps it between 0.62 and 0.74 of the
    // height.
    const cv::Point ball(static_cast<int>(w * (0.5 + 0.35 * std::sin(phase))),
                         static_cast<int>(h * (0.62 + 0.12 * std::abs(std::cos(phase)))));
    cv::circle(frame, ball, static_cast<int>(unit * 0.09), kOrange, cv::FILLED, cv::LINE_AA);
    // A height of 480 gives 9.6, cut to 9 pixels; a small clip still gets 4.
    const int barHeight = std::max(4, static_cast<int>(h * 0.02));
    const int barTop = barHeight; // along the top: the screens that play a clip put their own bar below
    cv::rectangle(frame, cv::Rect(0, barTop, frame.cols, barHeight), cv::Scalar(60, 45, 30), cv::FILLED);
    cv::rectangle(frame, cv::Rect(0, barTop, static_cast<int>(std::lround(w * progress)), barHeight), kOrange,
                  cv::FILLED);
}

} // namespace

Result<ClipFacts> makeClip(const ClipPlan& plan, const std::filesystem::path& file) {
    // Checked before the writer opens, so a plan refused here or below leaves no file behind.
    if (plan.width <= 0 || plan.height <= 0 || plan.frameRate <= 0 || plan.frameCount <= 0)
        return Error::client("a clip needs a positive size, frame rate and frame count");
    // Even sides: the H.264 and MPEG-4 encoders work on 2 x 2 blocks of colour.
    if (plan.width % 2 != 0 || plan.height % 2 != 0)
        return Error::client("a clip's width and height must be even");
    cv::VideoWriter writer;
    const cv::Size size(plan.width, plan.height);
    for (const int codec :
         {cv::VideoWriter::fourcc('a', 'v', 'c', '1'), cv::VideoWriter::fourcc('m', 'p', '4', 'v')}) {
        if (writer.open(file.string(), cv::CAP_FFMPEG, codec, plan.frameRate, size))
            break;
    }
    // Reached with a closed writer only if neither codec could be opened.
    if (!writer.isOpened())
        return Error::client("cannot write a video to " + file.string());
    cv::Mat frame(size, CV_8UC3);
    for (long i = 0; i < plan.frameCount; ++i) {
        drawFrame(frame, plan, i);
        writer.write(frame);
    }
    // Finishes the file. It has to come before the reading back, because an MP4 cannot be decoded
    // until its index is written.
    writer.release();
    return readClipFacts(file);
}

Result<ClipFacts> readClipFacts(const std::filesystem::path& file) {
    cv::VideoCapture capture;
    if (!capture.open(file.string(), cv::CAP_FFMPEG) || !capture.isOpened())
        return Error::badData("cannot decode " + file.string());
    ClipFacts facts;
    facts.width = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH));
    facts.height = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    facts.frameRate = capture.get(cv::CAP_PROP_FPS);
    // grab moves on without handing out the picture, which is enough for counting.
    while (capture.grab())
        ++facts.frameCount;
    if (facts.frameCount == 0)
        return Error::badData(file.string() + " holds no frames");
    return facts;
}

nlohmann::ordered_json describeClip(const ClipFacts& facts, const std::string& fileName) {
    return {{"width", facts.width},
            {"height", facts.height},
            {"frameCount", facts.frameCount},
            {"frameRate", facts.frameRate},
            {"file", fileName}};
}

} // namespace tromo::tools
