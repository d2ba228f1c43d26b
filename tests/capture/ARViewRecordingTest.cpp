#include "ar/ARViewFrameSource.h"
#include "capture/GifProgressPopup.h"
#include "capture/GifRecorder.h"
#include "platform/gif/GifEncoder.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "tests/ar/ARViewFixture.h"
#include "tests/support/ReadGif.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace tromo::testing {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// How far two pictures of one size lie apart, on average per colour channel.
double meanDifference(const Picture& a, const Picture& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a.pixel(x, y)[c] - b.pixel(x, y)[c]);
    return sum / (3.0 * a.width * a.height);
}

// The AR camera's background picture as it stands.
Picture cameraPicture() {
    const Camera* camera = Camera::main();
    return camera && camera->backgroundTexture ? pictureOf(*camera->backgroundTexture).value_or(Picture{})
                                               : Picture{};
}

// The capture panel of the layout shown.
GifRecorder* shownPanel(TestApp& app) {
    for (GifRecorder* panel : app.findAll<GifRecorder>())
        if (panel->gameObject().activeInHierarchy())
            return panel;
    return nullptr;
}

// The GIFs in a folder.
std::vector<fs::path> gifsIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".gif")
            found.push_back(entry.path());
    return found;
}

// A two-second recording from the AR view's capture panel on the headless platform, where nothing is drawn:
// the encoder reads the camera picture, one frame at the start and fifteen a second after, and the file goes
// to the run's cache folder; once the view is left the encoder has nothing to read.
TEST(ARViewRecording, TheHeadlessViewRecordsTheCameraPicture) {
    TestApp::Options options;
    options.offline = true;
    options.camera = scenario("tilted-tile.json");
    options.tracker = AppOptions::Tracker::ExactPoses;
    auto app = startApp(options);
    ASSERT_TRUE(openARView(*app));
    ASSERT_TRUE(untilFiguresShow(*app, {kAvery}));
    GifEncoder* encoder = GifEncoder::instance.get();
    ASSERT_NE(encoder, nullptr);
    GifRecorder* panel = shownPanel(*app);
    ASSERT_NE(panel, nullptr);

    panel->RecordButtonPressed();
    app->advance(2.0f);
    panel->RecordButtonPressed();
    // The file is written on a worker thread, in real time beside the virtual clock; the share question
    // follows it.
    const fs::path cache = app->dataDir() / "cache";
    ASSERT_TRUE(app->runUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const GifProgressPopup* popup = GifProgressPopup::instance.get();
            return !gifsIn(cache).empty() && popup && popup->messageText &&
                   popup->messageText->text == "DO YOU WANT TO SHARE?";
        },
        10));
    const std::vector<fs::path> gifs = gifsIn(cache);
    ASSERT_EQ(gifs.size(), 1u);
    EXPECT_TRUE(gifs.front().filename().string().starts_with("TromoHVL_"));

    const ReadGif gif = readGif(gifs.front());
    EXPECT_EQ(gif.width, encoder->width);
    EXPECT_EQ(gif.height, encoder->height);
    EXPECT_EQ(gif.frames, 1 + 2 * encoder->framePerSecond);
    ASSERT_FALSE(gif.pictures.empty());
    // The synthetic camera holds still, so the last frame is the picture it shows now, in the GIF's size and
    // palette; a plain grey frame is far from it.
    const Picture camera = cameraPicture();
    ASSERT_FALSE(camera.isEmpty());
    const Picture expected = camera.fitted(gif.width, gif.height);
    EXPECT_LT(meanDifference(gif.pictures.back(), expected), 8.0);
    Picture grey = Picture::blank(gif.width, gif.height);
    std::fill(grey.rgba.begin(), grey.rgba.end(), std::uint8_t{128});
    EXPECT_GT(meanDifference(grey, expected), 20.0) << "the camera picture is not plain";

    GifProgressPopup::instance->close();
    app->pressBack();
    ASSERT_TRUE(app->runUntil([&] { return app->find<ARViewFrameSource>() == nullptr; }, 10));
    encoder->startRecording({}, {}, AutoClear::Yes);
    app->step();
    EXPECT_EQ(encoder->frameCount(), 0u) << "the view that is gone gives no frames";
    encoder->discard();
}

} // namespace
} // namespace tromo::testing
