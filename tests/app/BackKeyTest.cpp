/*
 * Checks what the back key does in the running shell, which depends on what is in front: an open
 * popup closes, Login and Home ask before the app quits, and another scene gives way to the one
 * before. The key first arms and then acts on a later frame, so the tests wait for the exit
 * question with runUntil rather than looking at once.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/BackKeyController.h"
#include "app/ConfirmPopup2.h"
#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "tests/app/ShellFixture.h"

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::ShellFixture;

namespace {
using BackKey = ShellFixture;
}

// Answering No leaves the app running on the same scene, so the loop can go on from Login to Home;
// the last press then answers Yes on Home.
TEST_F(BackKey, OnHomeOrLoginItAsksBeforeLeavingAndYesQuits) {
    for (const char* scene : {"Login", "Home"}) {
        if (app->activeSceneName() != scene) {
            SceneMgr::instance->Push(scene, LoadSceneMode::Single);
            ASSERT_TRUE(app->runUntilScene(scene));
        }
        app->pressBack();
        ASSERT_TRUE(app->runUntil([] { return ConfirmPopup2::instance.alive(); }, 1)) << scene;
        EXPECT_EQ(app->textAt("ConfirmPopup2/Panel/Title"), "EXIT");
        EXPECT_EQ(app->textAt("ConfirmPopup2/Panel/Message"), "Do you want to exit?");
        ASSERT_TRUE(app->click("ConfirmPopup2/Panel/NoButton"));
        app->step();
        EXPECT_FALSE(ConfirmPopup2::instance);
        EXPECT_FALSE(app->device().quitCalled) << scene;
        EXPECT_EQ(app->activeSceneName(), scene);
    }
    app->pressBack();
    ASSERT_TRUE(app->runUntil([] { return ConfirmPopup2::instance.alive(); }, 1));
    ASSERT_TRUE(app->click("ConfirmPopup2/Panel/YesButton"));
    EXPECT_TRUE(app->device().quitCalled);
    EXPECT_TRUE(app->engine().quitRequested());
}

TEST_F(BackKey, AnOpenPopupIsClosedInsteadOfAskingToExit) {
    int closed = 0;
    MessagePopup::Create("SORRY", "message", [&] { ++closed; });
    ASSERT_TRUE(app->runUntil([] { return MessagePopup::instanceObject.alive(); }));
    app->pressBack();
    app->step();
    EXPECT_FALSE(MessagePopup::instanceObject);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ConfirmPopup2::instance);
    // Five more frames would bring up the exit question if the press that closed the popup had
    // stayed armed.
    app->step(5);
    EXPECT_FALSE(ConfirmPopup2::instance);
}

// Down and up are queued before one step, so they fall in the same frame and the key is not held
// at the next. The second press keeps the key down across a step and lets the question appear.
TEST_F(BackKey, APressWithinOneFrameArmsAndActsAtTheNextFrameTheKeyIsHeld) {
    Input& input = app->engine().input();
    input.queueKey(KeyCode::Escape, true);
    input.queueKey(KeyCode::Escape, false);
    app->step(3);
    EXPECT_FALSE(ConfirmPopup2::instance) << "armed only";
    input.queueKey(KeyCode::Escape, true);
    app->step();
    input.queueKey(KeyCode::Escape, false);
    ASSERT_TRUE(app->runUntil([] { return ConfirmPopup2::instance.alive(); }, 1));
}

TEST_F(BackKey, ElsewhereItGoesBackOneScene) {
    SceneMgr::instance->Push("Home", LoadSceneMode::Single);
    ASSERT_TRUE(app->runUntilScene("Home"));
    // A full-screen scene without its own content: stand in for it with an empty scene and a controller.
    Engine& engine = app->engine();
    engine.openScene("Settings", LoadSceneMode::Single,
                     nlohmann::json::parse(R"({"objects": [{"name": "BackKeyController",
                                                            "components": [{"type": "BackKeyController"}]}]})"),
                     "Settings.json");
    app->pressBack();
    ASSERT_TRUE(app->runUntilScene("Home"));
    EXPECT_FALSE(ConfirmPopup2::instance);
}
