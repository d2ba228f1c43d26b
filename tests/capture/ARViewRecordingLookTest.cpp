#include "app/SceneMgr.h"
#include "ar/ARController.h"
#include "ar/ARViewFrameSource.h"
#include "ar/ARViewLoader.h"
#include "ar/ImageTargetItem.h"
#include "capture/GifProgressPopup.h"
#include "capture/GifRecorder.h"
#include "data/PlayerPrefConstants.h"
#include "platform/desktop/DesktopViewCapture.h"
#include "platform/engine/Scene.h"
#include "platform/gif/GifEncoder.h"
#include "platform/render/Camera.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Text.h"
#include "tests/support/OffscreenDesktopApp.h"
#include "tests/support/ReadGif.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::ReadGif;

// The window's read-back of its world layer, made before the app and gone after it, as the desktop run
// keeps it.
struct WorldLayer {
    DesktopViewCapture world;
};

// The AR view drawn offscreen on a synthetic camera with Avery Brooks's tile in view.
struct ARViewRecordingLook : ::testing::Test, WorldLayer, tromo::testing::OffscreenDesktopApp {
    ARViewRecordingLook()
        : OffscreenDesktopApp("ar-view-recording", "synthetic:" TROMO_AR_SCENARIO_DIR "/tilted-tile.json",
                              AppOptions::Tracker::ExactPoses) {
        renderer->setViewCapture(&world);
        host->setViewCapture(&world);
    }
};

// The AR camera's background picture as it stands.
Picture cameraPicture() {
    const Camera* camera = Camera::main();
    return camera && camera->backgroundTexture ? pictureOf(*camera->backgroundTexture).value_or(Picture{})
                                               : Picture{};
}

// A two-second recording reads the layer the renderer draws before the UI, once per recorded frame and one
// frame late (so the frame at the start is not there): the frames show the figure's colours over the camera
// picture, and none of the view's buttons.
TEST_F(ARViewRecordingLook, FramesShowTheFigureOverTheCameraPicture) {
    host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host->preferences().setInt(PlayerPrefConstants::AR_TUTORIAL, 1);
    host->launch();
    ASSERT_TRUE(framesUntil([&] {
        const Scene* scene = host->engine().activeScene();
        return scene && scene->name() == "Login";
    }));
    SceneMgr::instance->PushARViewer(std::nullopt);
    ASSERT_TRUE(framesUntil(
        [&] {
            ImageTargetItem* avery =
                ARController::instance
                    ? ARController::instance->findTarget("Avery-Brooks_2023-24_S1_ALL-STAR")
                    : nullptr;
            return !host->engine().FindObjectOfType<ARViewLoader>() && avery && avery->isContactReady();
        },
        900));
    frames(30);

    // Nothing is read back unless asked for; once asked, the next frame's layer is, cut to the picture.
    EXPECT_FALSE(world.takeView().has_value());
    frames(1);
    const auto layer = world.takeView();
    ASSERT_TRUE(layer.has_value());
    const Picture camera = cameraPicture();
    ASSERT_FALSE(camera.isEmpty());
    EXPECT_NEAR(static_cast<double>(layer->width) / layer->height,
                static_cast<double>(camera.width) / camera.height, 0.01);
    world.forget();

    GifEncoder* encoder = GifEncoder::instance.get();
    ASSERT_NE(encoder, nullptr);
    GifRecorder* panel = nullptr;
    for (GifRecorder* shown : host->engine().FindObjectsOfType<GifRecorder>())
        if (shown->gameObject().activeInHierarchy())
            panel = shown;
    ASSERT_NE(panel, nullptr);
    // Records for `count` frames from the panel and gives the file, once written (on a worker thread, in real
    // time beside the virtual clock) and the share question asked.
    const auto record = [&](int count) {
        panel->RecordButtonPressed();
        frames(count);
        panel->RecordButtonPressed();
        std::filesystem::path saved;
        const bool asked = framesUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                std::error_code ec;
                for (const auto& entry : std::filesystem::directory_iterator(dataDir / "cache", ec))
                    if (entry.path().extension() == ".gif" &&
                        (saved.empty() || entry.last_write_time() > std::filesystem::last_write_time(saved)))
                        saved = entry.path();
                const GifProgressPopup* popup = GifProgressPopup::instance.get();
                return !saved.empty() && popup && popup->messageText &&
                       popup->messageText->text == "DO YOU WANT TO SHARE?";
            },
            300);
        return asked ? saved : std::filesystem::path();
    };
    const std::filesystem::path saved = record(60);
    ASSERT_FALSE(saved.empty());
    const ReadGif gif = tromo::testing::readGif(saved);
    EXPECT_EQ(gif.frames, 2 * encoder->framePerSecond);
    ASSERT_FALSE(gif.pictures.empty());

    // Most of the frame is the camera picture; where the figure stands it is not.
    const Picture expected = camera.fitted(gif.width, gif.height);
    const Picture& frame = gif.pictures.back();
    long same = 0, figure = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(frame.pixel(x, y)[c] - expected.pixel(x, y)[c]);
            same += d < 45;
            figure += d > 120;
        }
    const long all = static_cast<long>(frame.width) * frame.height;
    EXPECT_GT(same, all * 7 / 10) << "the camera picture is the frame's background, with no buttons over it";
    EXPECT_GT(figure, all / 200) << "the figure is drawn over the picture";

    // A second recording starts afresh: the layer read back for the last frame asked for by the first is not
    // its opening frame.
    GifProgressPopup::instance->close();
    frames(15);
    const std::filesystem::path again = record(30);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(tromo::testing::readGif(again).frames, encoder->framePerSecond);
}

} // namespace
