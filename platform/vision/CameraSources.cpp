/*
 * Maps a source name to a reader for a camera device, a picture, a folder or a video, and wraps
 * that reader in a StreamCameraSource; synthetic scenes go to their own opener. Building a reader
 * only stores its path or number. The device or file is first touched in open(), which reports
 * trouble as a status with a text. After that, read() is given the wanted frame index and returns
 * nothing when it has no newer picture, and endText() holds the words for why the pictures
 * stopped.
 */
#include "platform/vision/CameraSources.h"

#include "platform/vision/DeviceCamera.h"
#include "platform/vision/PictureFrames.h"
#include "platform/vision/StreamCameraSource.h"
#include "platform/vision/SyntheticCameraSource.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace tromo::platform {

namespace {

namespace fs = std::filesystem;

// Pictures have no frame rate of their own; they are shown like a camera's frames.
constexpr double kPictureFrameRate = 30;

// One picture, again and again: a camera held still over it.
class PictureReader final : public FrameReader {
public:
    explicit PictureReader(std::string path) : path_(std::move(path)) {}

    // The file is decoded once, here, so read() does no file work and cannot fail later.
    Opened open() override {
        auto read = readPictureFrame(path_);
        if (!read.ok())
            return {CameraStatus::Failed, read.error().message};
        picture_ = std::move(read).value();
        return {};
    }
    void close() override { picture_ = {}; }
    double frameRate() const override { return kPictureFrameRate; }
    // Any index is answered with the same pixels, so this reader never runs out of frames by
    // itself.
    std::optional<CameraFrame> read(long index) override {
        CameraFrame frame = picture_; // the pixels are shared, not copied
        frame.index = index;
        return frame;
    }
    std::string endText() const override { return "the picture is closed"; }

private:
    std::string path_;
    CameraFrame picture_;
};

// The pictures of a folder, one frame each, in file name order; other files are passed over.
class FolderReader final : public FrameReader {
public:
    explicit FolderReader(fs::path folder) : folder_(std::move(folder)) {}

    // Only the file names are gathered here; each picture is decoded when read() reaches it. The
    // list and lastRead_ are reset so that opening again starts from the first picture.
    Opened open() override {
        files_.clear();
        lastRead_ = -1;
        endText_ = "the last frame of " + folder_.string() + " was shown";
        std::error_code ec;
        // Errors go to `ec` instead of being thrown. An entry whose type cannot be read is passed
        // over, because increment() sets `ec` anew; only a failure of the listing itself ends the
        // loop with `ec` set. cv::haveImageReader looks at a file's content, not at its extension.
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_regular_file(ec) && cv::haveImageReader(it->path().string()))
                files_.push_back(it->path().string());
        }
        if (ec)
            return {CameraStatus::Failed, "cannot list " + folder_.string() + ": " + ec.message()};
        if (files_.empty())
            return {CameraStatus::Failed, "no pictures in " + folder_.string()};
        // A directory lists its entries in no particular order. The comparison is by characters,
        // so "f10.png" comes before "f2.png" unless the numbers are padded with zeros.
        std::sort(files_.begin(), files_.end());
        return {};
    }
    void close() override { files_.clear(); }
    double frameRate() const override { return kPictureFrameRate; }
    std::optional<CameraFrame> read(long index) override {
        const long last = static_cast<long>(files_.size()) - 1;
        // An index past the end is pulled back to the last picture, so a late reader still shows
        // it once. With 3 files and lastRead_ at 1, index 7 becomes 2 and is read; index 8 becomes
        // 2 again and gives nothing. With no files the index becomes -1, which the next check also
        // turns away.
        index = std::min(index, last);
        if (index <= lastRead_)
            return std::nullopt;
        // Noted before decoding, so a picture that cannot be read is not tried again under the
        // same index.
        lastRead_ = index;
        auto read = readPictureFrame(files_[static_cast<std::size_t>(index)]);
        if (!read.ok()) {
            endText_ = read.error().message;
            return std::nullopt;
        }
        read.value().index = index;
        return std::move(read).value();
    }
    std::string endText() const override { return endText_; }

private:
    fs::path folder_;
    std::vector<std::string> files_;
    long lastRead_ = -1;
    std::string endText_;
};

// A video file through OpenCV, at the frame rate it gives.
class VideoReader final : public FrameReader {
public:
    explicit VideoReader(std::string path) : path_(std::move(path)) {}

    Opened open() override {
        // Lets go of an earlier capture and sets the counters back, since next_ must match the
        // position of a freshly opened file.
        close();
        endText_ = "the video " + path_ + " has ended";
        try {
            if (!capture_.open(path_))
                return {CameraStatus::Failed, "cannot read the video " + path_};
            const double rate = capture_.get(cv::CAP_PROP_FPS);
            // Containers without a usable rate are shown like pictures.
            rate_ = std::isfinite(rate) && rate > 0 ? rate : kPictureFrameRate;
            // A grab past the end gives nothing to retrieve, so the last frame is found by the count the
            // container gives; where it has none, a clock past the end ends the video at once.
            const double count = capture_.get(cv::CAP_PROP_FRAME_COUNT);
            // A count of 300 makes 299 the last index. A missing, non-finite or zero count gives
            // -1, which switches off the limit in read().
            lastFrame_ = std::isfinite(count) && count >= 1 ? static_cast<long>(count) - 1 : -1;
        } catch (const cv::Exception& e) {
            return {CameraStatus::Failed, "cannot read the video " + path_ + " (" + e.what() + ")"};
        }
        return {};
    }
    void close() override {
        capture_.release();
        next_ = 0;
        lastRead_ = -1;
    }
    double frameRate() const override { return rate_; }
    // Skips forward to `index` and decodes only the frame it lands on. With 300 frames and
    // lastRead_ at 280, index 310 is cut to 299, nineteen grabs move next_ from 281 to 300, and
    // frame 299 is retrieved. An index at or below lastRead_ gives nothing, as the capture is
    // never wound back.
    std::optional<CameraFrame> read(long index) override {
        if (lastFrame_ >= 0)
            index = std::min(index, lastFrame_);
        if (index <= lastRead_)
            return std::nullopt;
        cv::Mat bgr;
        try {
            // A video is read in order: the frames before `index` are grabbed and never decoded.
            while (next_ <= index && capture_.grab())
                ++next_;
            // next_ counts successful grabs, so this is the frame the capture now holds. It falls
            // short of `index` when a grab failed on the way, and the frame handed out carries
            // this number, not the one asked for.
            const long grabbed = next_ - 1;
            if (grabbed <= lastRead_ || !capture_.retrieve(bgr) || bgr.empty())
                return std::nullopt;
            lastRead_ = grabbed;
        } catch (const cv::Exception& e) {
            // Replaces the ordinary end text, so that a decoding error is not reported as the
            // video's normal end.
            endText_ = "the video " + path_ + " cannot be read further (" + e.what() + ")";
            return std::nullopt;
        }
        CameraFrame frame = frameFromBgr(bgr);
        frame.index = lastRead_;
        return frame;
    }
    std::string endText() const override { return endText_; }

private:
    std::string path_;
    cv::VideoCapture capture_;
    double rate_ = kPictureFrameRate;
    long next_ = 0; // the index of the frame the next grab gives
    long lastRead_ = -1;
    long lastFrame_ = -1; // none known: -1
    std::string endText_;
};

// A V4L2 camera: the one asked for, or the first that does not face the user.
class DeviceReader final : public FrameReader {
public:
    explicit DeviceReader(std::optional<int> index) : index_(index) {}

    Opened open() override {
        close();
        auto chosen = choose();
        if (!chosen.ok()) {
            // Only a refusal becomes PermissionRefused; any other probe error counts as no camera.
            // A camera that answers the probe but that OpenCV cannot open is Failed instead.
            const CameraStatus status = chosen.error().kind == Error::Kind::Refused
                                            ? CameraStatus::PermissionRefused
                                            : CameraStatus::NoCamera;
            return {status, chosen.error().message};
        }
        camera_ = std::move(chosen).value();
        const std::string path = "/dev/video" + std::to_string(camera_.index);
        try {
            if (!capture_.open(camera_.index, cv::CAP_V4L2))
                return {CameraStatus::Failed, "cannot open the camera " + path};
        } catch (const cv::Exception& e) {
            return {CameraStatus::Failed, "cannot open the camera " + path + " (" + e.what() + ")"};
        }
        opened_ = std::chrono::steady_clock::now();
        return {};
    }
    void close() override { capture_.release(); }
    double frameRate() const override { return 0; }
    // A live camera cannot be asked for a certain frame, so `index` only labels the picture that
    // comes next. An exception from OpenCV is treated like a missing picture.
    std::optional<CameraFrame> read(long index) override {
        cv::Mat bgr;
        try {
            if (!capture_.read(bgr) || bgr.empty())
                return std::nullopt;
        } catch (const cv::Exception&) {
            return std::nullopt;
        }
        CameraFrame frame = frameFromBgr(bgr);
        frame.index = index;
        // Taken after the picture was read and converted, so it lies slightly later than the
        // moment the picture shows.
        frame.timestamp = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
        frame.mirrored = camera_.facing == CameraFacing::Front;
        frame.rotationDegrees = camera_.rotationDegrees;
        return frame;
    }
    std::string endText() const override { return "the camera stopped sending pictures"; }

private:
    // A camera asked for by number is used whichever way it faces. Otherwise every node is probed,
    // and errors other than a refusal are dropped, because many nodes are no cameras. A refusal
    // matters only if no camera could be picked: one usable camera outweighs a refused one.
    Result<DeviceCamera> choose() const {
        if (index_)
            return probeDeviceCamera(*index_);
        std::vector<DeviceCamera> cameras;
        bool refused = false;
        for (int node : deviceCameraNodes()) {
            auto probed = probeDeviceCamera(node);
            if (probed.ok())
                cameras.push_back(std::move(probed).value());
            else
                refused = refused || probed.error().kind == Error::Kind::Refused;
        }
        if (auto picked = pickDeviceCamera(cameras))
            return *picked;
        // A camera this user may not open is reported as such, whether or not it faces the user.
        if (refused)
            return Error::of(Error::Kind::Refused, "the camera may not be used (permission refused)");
        return Error::of(Error::Kind::NotFound, "no camera found");
    }

    // Empty means that choose() picks the camera.
    std::optional<int> index_;
    DeviceCamera camera_;
    cv::VideoCapture capture_;
    std::chrono::steady_clock::time_point opened_;
};

Result<std::unique_ptr<CameraSource>> streamOf(std::unique_ptr<FrameReader> reader, CameraOptions options) {
    return std::unique_ptr<CameraSource>(
        std::make_unique<StreamCameraSource>(std::move(reader), std::move(options)));
}

// The whole name must be a number that fits an int. "2" gives 2, while "2.mp4" stops at the dot,
// "-1" is negative and an overlong number sets `ec`; all three give nothing and are then looked up
// as paths.
std::optional<int> deviceIndex(const std::string& name) {
    int index = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (ec != std::errc() || end != name.data() + name.size() || index < 0)
        return std::nullopt;
    return index;
}

} // namespace

// The order of the checks decides what an ambiguous name means: a folder called "3" is taken for
// camera 3 and has to be written "./3" to be opened as a folder.
Result<std::unique_ptr<CameraSource>> openCameraSource(const std::string& name, CameraOptions options) {
    constexpr std::string_view kSynthetic = "synthetic:";
    if (name.empty())
        return streamOf(std::make_unique<DeviceReader>(std::nullopt), std::move(options));
    if (name.starts_with(kSynthetic)) {
        const std::string scenario = name.substr(kSynthetic.size());
        if (scenario.empty())
            return Error::of(Error::Kind::BadData, "synthetic: names no scenario file");
        return openSyntheticCameraSource(scenario, std::move(options));
    }
    if (const auto index = deviceIndex(name))
        return streamOf(std::make_unique<DeviceReader>(*index), std::move(options));
    std::error_code ec;
    // This overload does not throw. A missing path is neither a folder nor a regular file and so
    // reaches the NotFound at the end.
    const auto status = fs::status(name, ec);
    if (fs::is_directory(status))
        return streamOf(std::make_unique<FolderReader>(name), std::move(options));
    if (fs::is_regular_file(status)) {
        // A file without a known picture format is taken for a video; if it is not one either,
        // that shows only in VideoReader::open().
        if (cv::haveImageReader(name))
            return streamOf(std::make_unique<PictureReader>(name), std::move(options));
        return streamOf(std::make_unique<VideoReader>(name), std::move(options));
    }
    return Error::of(Error::Kind::NotFound, "no camera, picture, video or folder named " + name);
}

} // namespace tromo::platform
