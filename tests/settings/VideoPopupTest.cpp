/*
 * Checks that the video popup silences the music while its clip plays and gives it back when the
 * clip is paused, ends or is closed by the back key. The tests move virtual time through TestApp
 * and read the player, the slider and the audio manager's flag. open() must come first in a test,
 * as it brings the app past start-up and creates the popup.
 */
#include "settings/VideoPopup.h"

#include "audio/AudioManager.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoClip.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <memory>

namespace tromo::testing {
namespace {

using namespace platform;

// The app past start-up, showing a two-second clip with its music playing.
struct VideoPopupTest : ::testing::Test {
    TestApp app;
    std::shared_ptr<VideoClip> clip = std::make_shared<VideoClip>();

    VideoPopup& open() {
        clip->width = 320;
        clip->height = 180;
        // 60 frames at 30 a second make the two seconds that the slider bounds and the wait for
        // the end rely on.
        clip->frameCount = 60;
        clip->frameRate = 30;
        EXPECT_TRUE(app.reachHomeOrLogin());
        // Resumes the music beforehand, so that the silence seen later comes from the popup.
        AudioManager::Resume();
        VideoPopup::Create(clip);
        EXPECT_TRUE(app.runUntil([] { return VideoPopup::instanceObject.get() != nullptr; }, 3));
        app.step();
        return *VideoPopup::instanceObject->GetComponent<VideoPopup>();
    }
    static bool musicSilenced() { return AudioManager::Instance->isStopping; }
};

TEST_F(VideoPopupTest, PlaysWithTheMusicSilencedAndBringsItBackWhenPausedOrEnded) {
    VideoPopup& popup = open();
    ASSERT_TRUE(popup.videoPlayer && popup.videoCanvas && popup.playButton && popup.videoSlider);
    ASSERT_TRUE(popup.videoRT);
    EXPECT_EQ(popup.videoRT->width(), 320);
    EXPECT_EQ(popup.videoRT->height(), 180);
    EXPECT_EQ(popup.videoRT->depth(), 24);
    EXPECT_EQ(popup.videoCanvas->texture, popup.videoRT);
    EXPECT_TRUE(popup.videoPlayer->isPlaying());
    EXPECT_TRUE(musicSilenced());
    EXPECT_FALSE(popup.playButton->activeSelf());

    // Half a second of two is a quarter of the clip, so a slider near 0.25 falls between the
    // bounds, with room for the frames spent opening.
    app.advance(0.5f);
    EXPECT_GT(popup.videoSlider->value(), 0.1f);
    EXPECT_LT(popup.videoSlider->value(), 0.5f);

    // Going to the background pauses and gives the music back; coming back plays on.
    app.engine().setApplicationPaused(true);
    EXPECT_FALSE(popup.videoPlayer->isPlaying());
    EXPECT_FALSE(musicSilenced());
    EXPECT_TRUE(popup.playButton->activeSelf());
    app.engine().setApplicationPaused(false);
    EXPECT_TRUE(popup.videoPlayer->isPlaying());
    EXPECT_TRUE(musicSilenced());

    // At most about a second and a half of the clip is left, well within the three seconds
    // allowed.
    ASSERT_TRUE(app.runUntil([] { return VideoPopup::instanceObject.get() == nullptr; }, 3))
        << "the clip's end closes the popup";
    EXPECT_FALSE(musicSilenced());
}

TEST_F(VideoPopupTest, ClosingByTheBackKeyStillBringsTheMusicBack) {
    open();
    EXPECT_TRUE(musicSilenced());
    app.pressBack();
    ASSERT_TRUE(app.runUntil([] { return VideoPopup::instanceObject.get() == nullptr; }, 2));
    EXPECT_FALSE(musicSilenced());
}

} // namespace
} // namespace tromo::testing
