/*
 * Follows the rules video from the chooser to its end: a click sets the mode, a scene opens over
 * the login screen, its player runs the matching clip and its controller closes it again. The
 * fixture opens the chooser before each test and counts how often the scene is popped, so a double
 * ending shows up as a wrong number. Scenes and videos need several frames to start or go, so the
 * tests wait on a condition before they read results. The last test starts its own app on a
 * changed content pack, to put the download question into the same path.
 */
#include "app/SceneMgr.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/Slider.h"
#include "tests/app/ShellFixture.h"
#include "tests/assets/AssetsFixture.h"
#include "versus/GameModePopup.h"
#include "versus/GamePlayController.h"
#include "versus/GamePlayManager.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

// The rules video chosen from the rule-set popup over the login screen.
struct GamePlay : ShellFixture {
    int pops = 0;
    // The handler captures this, so its subscription is kept in the fixture beside the counter it
    // changes.
    Subscription popped;

    void SetUp() override {
        ASSERT_TRUE(SceneMgr::instance);
        popped = SceneMgr::instance->OnPopScreen.subscribe([this](const std::string& name) {
            if (name == "GamePlay")
                ++pops;
        });
        GameModePopup::Create();
        // The popup may not be there yet when Create returns, and a click needs its button to
        // exist.
        ASSERT_TRUE(
            app->runUntil([&] { return app->object("GameModePopup/Panel/EasyButton") != nullptr; }, 5));
    }
    // Looked up anew on each call, because the scene comes and goes within a test. Null means that
    // it is not open, which the tests use as the sign that the video has closed.
    GamePlayController* controller() const { return app->find<GamePlayController>(); }
    // Null while there is no controller, so a wait can poll it before the scene exists.
    VideoPlayer* player() const { return controller() ? controller()->videoPlayer.get() : nullptr; }
    // Chooses a rule set and waits for its video to play.
    void watch(const char* button) {
        ASSERT_TRUE(app->click(std::string("GameModePopup/Panel/") + button));
        ASSERT_TRUE(app->runUntil([&] { return player() && player()->isPlaying(); }, 5));
    }
};

TEST_F(GamePlay, EachRuleSetPlaysItsOwnVideoOverTheScreenAndTheChooserStays) {
    watch("EasyButton");
    EXPECT_EQ(GamePlayManager::instance->mode, GAME_PLAY_MODE::EASY);
    EXPECT_EQ(player()->clip->file, "versus_easy.mp4");
    EXPECT_EQ(app->activeSceneName(), "Login") << "the video opens on top of the current screen";
    EXPECT_TRUE(GameModePopup::instanceObject) << "choosing a rule set does not close the chooser";
    controller()->end();
    // The first scene has to be gone before the next click, or watch could be satisfied by the
    // easy video still playing.
    ASSERT_TRUE(app->runUntil([&] { return controller() == nullptr; }, 2));

    watch("AdvancedButton");
    EXPECT_EQ(GamePlayManager::instance->mode, GAME_PLAY_MODE::ADVANCED);
    EXPECT_EQ(player()->clip->file, "versus_advanced.mp4");
}

TEST_F(GamePlay, TheEndOfTheVideoPopsTheSceneOnceAndTheSliderFollowsIt) {
    watch("EasyButton");
    app->advance(15);
    ASSERT_TRUE(controller());
    EXPECT_NEAR(controller()->videoSlider->value(), 0.5f, 0.02f) << "15 s into a 30 s clip";
    ASSERT_TRUE(app->runUntil([&] { return controller() == nullptr; }, 20));
    // Leaves time for a second pop to happen before the count is read.
    app->advance(1);
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(app->activeSceneName(), "Login");

    // The end of the clip and the last frame both end the video; only the first of them pops.
    watch("EasyButton");
    // Stops within the last three frames, while the scene is still open, so the end-of-clip event
    // can be raised by hand just before the natural end.
    ASSERT_TRUE(app->runUntil([&] { return player()->frame() >= player()->frameCount() - 3; }, 40));
    player()->loopPointReached.invoke(*player());
    EXPECT_TRUE(app->logged("gameplay videoLoopPointReached"));
    // The event above has already ended the video; this second ending must add nothing, so the
    // count goes from 1 to 2 and not to 3.
    controller()->end();
    ASSERT_TRUE(app->runUntil([&] { return controller() == nullptr; }, 2));
    app->advance(1);
    EXPECT_EQ(pops, 2);
}

TEST_F(GamePlay, TheVideoPausesInTheBackgroundAndByItsButtons) {
    watch("AdvancedButton");
    GameObject* playButton = controller()->playButton.get();
    ASSERT_TRUE(playButton);
    // The play button is the visible sign of a pause, so the checks below expect it to be the
    // opposite of isPlaying.
    EXPECT_FALSE(playButton->activeSelf());

    app->engine().setApplicationPaused(true);
    app->step();
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_TRUE(playButton->activeSelf());
    const long frame = player()->frame();
    app->advance(2);
    EXPECT_EQ(player()->frame(), frame) << "a paused video stands still";
    app->engine().setApplicationPaused(false);
    app->step();
    EXPECT_TRUE(player()->isPlaying()) << "coming back plays the video again";
    EXPECT_FALSE(playButton->activeSelf());

    // The second way into the same pair of states: paused by the controller's own method, resumed
    // by a click on the button.
    controller()->pauseVideo();
    EXPECT_TRUE(playButton->activeSelf());
    ASSERT_TRUE(app->click("PlayButton"));
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_FALSE(playButton->activeSelf());
}

// The easy rules video in a remote bundle: it plays only once it is on the device.
TEST(GamePlayDownload, ADeclinedDownloadPlaysNothingAndAnAcceptedOnePlaysTheVideo) {
    TempContentPack pack{true};
    auto catalogue = nlohmann::ordered_json::parse(pack.read("catalog.json"));
    for (auto& entry : catalogue["entries"])
        if (entry["key"] == "Versus Easy Clip")
            entry["bundle"] = "rules";
    // The entry above now names this bundle, so the catalogue must list it too. The pack is built
    // after the catalogue is written back, so that it works from the changed one.
    catalogue["bundles"].push_back({{"name", "rules"}, {"location", "remote"}});
    pack.write("catalog.json", catalogue.dump(2));
    pack.pack();
    TestApp::Options options;
    options.contentDir = pack.dir;
    // Without the automatic yes, the download question stays up until the test clicks an answer.
    options.assumeYes = false;
    auto app = appOnLogin(options);
    GameModePopup::Create();
    ASSERT_TRUE(app->runUntil([&] { return app->object("GameModePopup/Panel/EasyButton") != nullptr; }, 5));

    ASSERT_TRUE(app->click("GameModePopup/Panel/EasyButton"));
    ASSERT_TRUE(app->runUntil([&] { return app->object(kPopupCancel) != nullptr; }, 5));
    ASSERT_TRUE(app->click(kPopupCancel));
    // Gives a scene load started in spite of the refusal time to appear in the log.
    app->advance(1);
    EXPECT_FALSE(app->logged("loadScene GamePlay")) << "declined: nothing to show";
    EXPECT_TRUE(app->logged("the rules video is not on the device"));

    // Asking again after a refusal is expected: the earlier answer is not remembered.
    ASSERT_TRUE(app->click("GameModePopup/Panel/EasyButton"));
    ASSERT_TRUE(app->runUntil([&] { return app->object(kPopupConfirm) != nullptr; }, 5));
    ASSERT_TRUE(app->click(kPopupConfirm));
    ASSERT_TRUE(app->runUntil([&] { return app->find<GamePlayController>() != nullptr; }, 10));
    // The scene can exist before its video runs, so each poll looks the controller up again and
    // tests both pointers before using them.
    ASSERT_TRUE(app->runUntil(
        [&] {
            auto* controller = app->find<GamePlayController>();
            return controller && controller->videoPlayer && controller->videoPlayer->isPlaying();
        },
        5));
}

} // namespace
