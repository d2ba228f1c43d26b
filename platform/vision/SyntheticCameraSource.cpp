/*
 * Plays a synthetic scene through the same StreamCameraSource that drives other frame readers.
 * Opening loads the scenario, wraps the scene in a reader and hands that to the source. The reader
 * and the returned SyntheticCamera share the scene, so it lives as long as either needs it.
 */
#include "platform/vision/SyntheticCameraSource.h"

#include "platform/vision/StreamCameraSource.h"

#include <algorithm>
#include <filesystem>

namespace tromo::platform {

namespace {

// The frames of a synthetic scene, rendered as the grabbing thread asks for them.
class SyntheticFrameReader final : public FrameReader {
public:
    SyntheticFrameReader(std::shared_ptr<const SyntheticScene> scene, std::string name)
        : scene_(std::move(scene)), name_(std::move(name)) {}

    Opened open() override {
        // A restarted source plays the scene again from frame 0.
        lastRead_ = -1;
        return {};
    }
    void close() override {}
    double frameRate() const override { return scene_->frameRate(); }
    std::optional<CameraFrame> read(long index) override {
        // Asked past the end, the scene gives its last frame if nobody read it yet.
        index = std::min(index, static_cast<long>(scene_->frameCount()) - 1);
        // With 300 frames, a request for 305 becomes 299: it is rendered if the last read was 297,
        // and gives none if 299 was already read.
        if (index <= lastRead_)
            return std::nullopt;
        lastRead_ = index;
        return scene_->render(static_cast<int>(index)).frame;
    }
    std::string endText() const override {
        return "the synthetic scene " + name_ + " has ended after " + std::to_string(scene_->frameCount()) +
               " frames";
    }

private:
    std::shared_ptr<const SyntheticScene> scene_;
    std::string name_;
    long lastRead_ = -1;
};

} // namespace

Result<SyntheticCamera> openSyntheticCamera(const std::string& scenarioPath, CameraOptions options) {
    auto loaded = SyntheticScene::load(scenarioPath);
    if (!loaded.ok())
        return loaded.error();
    std::shared_ptr<const SyntheticScene> scene = std::move(loaded).value();
    auto reader = std::make_unique<SyntheticFrameReader>(
        scene, std::filesystem::path(scenarioPath).filename().string());
    return SyntheticCamera{std::make_unique<StreamCameraSource>(std::move(reader), std::move(options)),
                           std::move(scene)};
}

Result<std::unique_ptr<CameraSource>> openSyntheticCameraSource(const std::string& scenarioPath,
                                                                CameraOptions options) {
    auto camera = openSyntheticCamera(scenarioPath, std::move(options));
    if (!camera.ok())
        return camera.error();
    // The inner move opens up the result and the outer one passes on the source, which cannot be
    // copied. The reader's share keeps the scene alive.
    return std::move(std::move(camera).value().source);
}

} // namespace tromo::platform
