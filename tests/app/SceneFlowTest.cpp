/*
 * Checks how the scene manager keeps its two lists in step with the loaded scenes: the history of
 * full-screen scenes and the additive scenes open on top. Scenes arrive through Push, which needs
 * frames to finish, or are opened straight in the engine. Pop, the skip button or the back key
 * then takes one away. Tests compare the lists, the active scene and the names announced by
 * OnPopScreen.
 */
#include <gtest/gtest.h>

#include "app/ConfirmPopup2.h"
#include "app/IntroManager.h"
#include "app/SceneMgr.h"
#include "tests/app/ShellFixture.h"

using namespace tromo;
using namespace tromo::platform;

namespace {

struct SceneFlow : tromo::testing::ShellFixture {
    // The handler writes to pops through this. The subscription is declared after the vector, so
    // it is destroyed first, and both go before the app owned by the base fixture.
    SceneFlow() { popped = mgr().OnPopScreen.subscribe([this](const std::string& name) { pops.push_back(name); }); }
    SceneMgr& mgr() { return *SceneMgr::instance; }
    // A scene that finishes loading without going through the catalogue.
    Scene& finishScene(const std::string& name, LoadSceneMode mode) { return app->engine().openScene(name, mode); }

    std::vector<std::string> pops;
    Subscription popped;
};

} // namespace

TEST_F(SceneFlow, HistoryKeepsEachSceneOnceAndLoadingScenesOutOfIt) {
    mgr().Push("Home", LoadSceneMode::Single);
    ASSERT_TRUE(app->runUntilScene("Home"));
    mgr().Push("Home", LoadSceneMode::Single);
    app->step(2);
    // Pushing the scene already showing adds no second entry. Login was loaded before Home yet is
    // not in the list either.
    EXPECT_EQ(mgr().history, std::vector<std::string>{"Home"});

    finishScene("ARView", LoadSceneMode::Single);
    finishScene("ARLoading", LoadSceneMode::Single);
    EXPECT_EQ(mgr().history, (std::vector<std::string>{"Home", "ARView"}));
    finishScene("ARView", LoadSceneMode::Single);
    EXPECT_EQ(mgr().history, (std::vector<std::string>{"Home", "ARView"})) << "moved to the top, not added twice";
    EXPECT_EQ(app->activeSceneName(), "ARView");
}

TEST_F(SceneFlow, PopGoesBackOneFullScreenSceneAndAnnouncesIt) {
    // Writing the history by hand spares loading ARView. Pop drops the last name and loads the one
    // now last, so {Home, ARView} leads to Home.
    mgr().history = {"Home", "ARView"};
    mgr().Pop();
    ASSERT_TRUE(app->runUntilScene("Home"));
    EXPECT_EQ(pops, std::vector<std::string>{"Home"});

    mgr().history = {"Home"};
    mgr().Pop();
    ASSERT_TRUE(app->runUntilScene("Login")) << "an emptied history goes home, which is Login when signed out";
    EXPECT_EQ(pops, std::vector<std::string>{"Home"}) << "going home raises nothing";
}

TEST_F(SceneFlow, PopClosesTheFirstOpenedAdditiveSceneFirst) {
    // The additive list works as a queue for Pop: First was opened first and is closed first,
    // although Second lies above it. Login stays the active scene.
    finishScene("First", LoadSceneMode::Additive);
    finishScene("Second", LoadSceneMode::Additive);
    EXPECT_EQ(mgr().AdditiveScenes, (std::vector<std::string>{"First", "Second"}));
    mgr().Pop();
    app->step();
    EXPECT_EQ(pops, std::vector<std::string>{"First"});
    EXPECT_EQ(app->engine().getSceneByName("First"), nullptr);
    EXPECT_NE(app->engine().getSceneByName("Second"), nullptr);
    EXPECT_EQ(app->activeSceneName(), "Login");
}

TEST_F(SceneFlow, AReplayedIntroCanBeSkippedAndUncoversTheSceneBeneath) {
    mgr().Push("Intro", LoadSceneMode::Additive);
    // An additive load leaves Login active, so the wait is for the intro's component instead of
    // the scene name.
    ASSERT_TRUE(app->runUntil([&] { return app->find<IntroManager>() != nullptr; }));
    app->step(2);
    EXPECT_TRUE(app->find<IntroManager>()->skipButton->activeSelf());
    ASSERT_TRUE(app->click("Canvas/SkipButton"));
    app->step(2);
    EXPECT_EQ(pops, std::vector<std::string>{"Intro"});
    EXPECT_EQ(app->find<IntroManager>(), nullptr);
    EXPECT_EQ(app->activeSceneName(), "Login");
    EXPECT_TRUE(mgr().AdditiveScenes.empty());
}

TEST_F(SceneFlow, TheBackKeyClosesASceneOpenedOnTop) {
    mgr().Push("Intro", LoadSceneMode::Additive);
    // The key is pressed once the scene is listed, since that list is where Pop finds what to
    // close.
    ASSERT_TRUE(app->runUntil([&] { return !mgr().AdditiveScenes.empty(); }));
    app->pressBack();
    app->step();
    EXPECT_EQ(pops, std::vector<std::string>{"Intro"});
    EXPECT_EQ(app->engine().getSceneByName("Intro"), nullptr);
}

TEST_F(SceneFlow, ASingleLoadForgetsTheScenesThatWereOpenOnTop) {
    mgr().Push("Intro", LoadSceneMode::Additive);
    ASSERT_TRUE(app->runUntil([&] { return !mgr().AdditiveScenes.empty(); }));
    mgr().Push("Home", LoadSceneMode::Single);
    ASSERT_TRUE(app->runUntilScene("Home"));
    EXPECT_TRUE(mgr().AdditiveScenes.empty()) << "the single load closed the intro with everything else";
    // With the additive list empty the back key asks about leaving the app. A stale Intro entry
    // would have been popped instead, and pops would not be empty.
    app->pressBack();
    ASSERT_TRUE(app->runUntil([] { return ConfirmPopup2::instance.alive(); }, 1));
    EXPECT_EQ(app->textAt("ConfirmPopup2/Panel/Message"), "Do you want to exit?");
    EXPECT_TRUE(pops.empty());
}
