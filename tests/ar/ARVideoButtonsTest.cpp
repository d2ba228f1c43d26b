/*
 * Tests the play and stop buttons of a tile's video: which button shows, when the video surface is
 * visible, how the surface is sized and when playback ends. Initialising the buttons starts the
 * making of the video object, which appears later, so the tests wait for it before touching it.
 * From then on, play shows the surface and swaps the buttons, while stop, hiding or the end of the
 * clip swaps them back.
 */
#include "ar/ARVideoButtons.h"

#include "ar/ARBadgeButton.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/render/Renderer.h"
#include "platform/render/VideoPlayer.h"
#include "tests/ar/ArFixture.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

// Video buttons standing on a tile, with the tile's root as the place of the video.
struct VideoButtons : ArFixture {
    GameObject* tile = &GameObject::Create("Tile");
    ARVideoButtons* buttons = nullptr;

    VideoButtons() {
        GameObject* made = instantiate("ARVideoButtons", tile);
        buttons = made ? made->GetComponent<ARVideoButtons>() : nullptr;
    }
    // Makes a clip with no picture data, just a size and a length. At 30 frames a second, 15
    // frames last half a second and 300 last ten.
    static std::shared_ptr<const VideoClip> clip(int width, int height, long frames) {
        auto c = std::make_shared<VideoClip>();
        c->name = "test clip";
        c->width = width;
        c->height = height;
        c->frameCount = frames;
        c->frameRate = 30;
        return c;
    }
    // Has to succeed before videoShown() is called, since that dereferences the video object.
    bool waitForVideo() {
        return app->runUntil([&] { return buttons->videoObject() != nullptr; }, 5);
    }
    bool playShown() const { return buttons->playVideoButton->gameObject().activeSelf(); }
    bool stopShown() const { return buttons->stopVideoButton->gameObject().activeSelf(); }
    bool videoShown() const { return buttons->videoObject()->activeSelf(); }
};

TEST_F(VideoButtons, PlayShowsTheSurfaceAndSwapsTheButtonsUntilTheEnd) {
    ASSERT_TRUE(buttons);
    buttons->init(clip(1280, 720, 15), tile->transform(), false);
    ASSERT_TRUE(waitForVideo());
    GameObject& video = *buttons->videoObject();
    EXPECT_EQ(video.parent(), tile) << "the video lies on the tile, not on the buttons";
    // The search includes inactive objects, because the video is still hidden at this point.
    const Renderer* surface = video.GetComponentInChildren<Renderer>(true);
    ASSERT_TRUE(surface);
    const Vector3 scale = surface->transform().localScale;
    EXPECT_FLOAT_EQ(scale.x, 19.2f);
    EXPECT_FLOAT_EQ(scale.y, 1.0f);
    // The width stays at 19.2 and the depth follows the clip's proportions: 19.2 * 720 / 1280 =
    // 10.8.
    EXPECT_FLOAT_EQ(scale.z, 19.2f * 720 / 1280);
    EXPECT_EQ(surface->material()->mainTexture, buttons->videoController->targetTexture)
        << "the surface shows what the player draws";
    EXPECT_FALSE(videoShown());
    EXPECT_TRUE(playShown());
    EXPECT_FALSE(stopShown());

    buttons->playVideoButton->onButtonClicked();
    EXPECT_TRUE(videoShown());
    EXPECT_TRUE(buttons->videoController->isPlaying());
    EXPECT_FALSE(playShown());
    EXPECT_TRUE(stopShown());
    GameObject* ownSign = video.Find("PlayButton");
    ASSERT_TRUE(ownSign);
    EXPECT_FALSE(ownSign->activeSelf()) << "the video's own play sign goes while it plays";

    // Fifteen frames at 30 a second: the clip is over after half a second.
    app->advance(0.7f);
    // Nothing pressed stop; reaching the end of the clip must itself bring the play button back
    // and hide the surface.
    EXPECT_TRUE(playShown());
    EXPECT_FALSE(stopShown());
    EXPECT_FALSE(videoShown());
}

TEST_F(VideoButtons, StopAndHidingEndTheVideo) {
    ASSERT_TRUE(buttons);
    // A square clip gives a depth equal to the width, 19.2. Its ten seconds outlast the test's few
    // steps, so playback stops because of the calls below and not because the clip ran out.
    buttons->init(clip(640, 640, 300), tile->transform(), true);
    ASSERT_TRUE(waitForVideo());
    EXPECT_FLOAT_EQ(buttons->videoObject()->GetComponentInChildren<Renderer>(true)->transform().localScale.z,
                    19.2f);
    buttons->OnPlayVideoBtnClick();
    app->step();
    buttons->stopVideoButton->onButtonClicked();
    EXPECT_FALSE(buttons->videoController->isPlaying());
    EXPECT_TRUE(playShown());
    EXPECT_FALSE(videoShown());

    buttons->OnPlayVideoBtnClick();
    EXPECT_TRUE(stopShown());
    // Hiding has to end playback as well. The play button is checked by its own active flag, so
    // the result doesn't depend on whether its parents are hidden.
    buttons->setHide(true);
    EXPECT_FALSE(buttons->videoController->isPlaying());
    EXPECT_TRUE(playShown());
}

TEST_F(VideoButtons, AClipFromTheCatalogueAndTheVideoGoesWithTheButtons) {
    ASSERT_TRUE(buttons);
    buttons->initWithVideoRef({"Versus Easy Clip"}, tile->transform(), false);
    ASSERT_TRUE(waitForVideo());
    const Ref<GameObject> video(buttons->videoObject());
    const VideoClip& clip = *buttons->videoController->clip;
    EXPECT_EQ(clip.name, "Versus Easy Clip");
    // With a square clip the depth would be 19.2 whether or not the proportions were applied, so
    // the check below would prove nothing.
    ASSERT_NE(clip.width, clip.height) << "a clip that is not square shows the surface's proportions";
    EXPECT_FLOAT_EQ(video->GetComponentInChildren<Renderer>(true)->transform().localScale.z,
                    19.2f * static_cast<float>(clip.height) / static_cast<float>(clip.width));

    // The video is a child of the tile, not of the buttons, so destroying the buttons doesn't
    // remove it through the hierarchy. They must destroy it themselves, or it would stay on the
    // tile.
    Engine::current().Destroy(&buttons->gameObject());
    app->step();
    EXPECT_FALSE(video) << "the video leaves with its buttons";
}

} // namespace
