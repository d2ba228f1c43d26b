/*
 * Checks the shared helpers, from plain calculations on numbers, text and angles to those acting
 * on a running app's buttons, canvas, popups and browser. The first group needs no app, though the
 * angle test creates an engine for its object. The second starts from the Login scene and reads
 * results from its components and from the test device, which records opened pages.
 */
#include <gtest/gtest.h>

#include "app/MessagePopup.h"
#include "app/Utils.h"
#include "data/RandomHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "tests/app/ShellFixture.h"

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::ShellFixture;

namespace {
using UtilsInApp = ShellFixture;
}

TEST(Utils, RandomRangeAvoidsThePreviousValueAndTheUpperBound) {
    // A fixed seed makes the 2000 draws repeatable. The allowed values are 1 to 8 without 4.
    RandomHelper::seed(7);
    for (int i = 0; i < 2000; ++i) {
        const int v = Utils::getRandomRange(1, 9, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 9);
        ASSERT_NE(v, 4);
    }
    // The range from 3 up to but excluding 4 holds one value, so avoiding the last one has to give
    // way. An empty or reversed range returns its upper bound: (6, 2) gives 2.
    EXPECT_EQ(Utils::getRandomRange(3, 4, 3), 3) << "the one possible value, even when it was the last";
    EXPECT_EQ(Utils::getRandomRange(5, 5, 0), 5);
    EXPECT_EQ(Utils::getRandomRange(6, 2, 0), 2);
}

TEST(Utils, NumbersAndJoinsFromText) {
    struct Case {
        const char* text;
        int asInt;
        const char* firstRun;
    };
    // asInt joins all digits in the text, while firstRun keeps the first unbroken run as text:
    // "a1b2c3" gives 123 and "1", "007" gives 7 and "007". A number too large for int stops at
    // 2147483647, and no digits give 0 and an empty string.
    for (const Case& c : {Case{"ANIM_12", 12, "12"}, Case{"a1b2c3", 123, "1"}, Case{"007", 7, "007"},
                          Case{"no digits", 0, ""}, Case{"99999999999999999999", 2147483647, "99999999999999999999"}}) {
        EXPECT_EQ(Utils::convertIntFromString(c.text), c.asInt) << c.text;
        EXPECT_EQ(Utils::numberFromString(c.text), c.firstRun) << c.text;
    }
    // Empty parts are dropped together with their separator, so no double underscore appears.
    EXPECT_EQ(Utils::JoinString("_", {"PLAYER", "", "S1", "MVP", ""}), "PLAYER_S1_MVP");
    EXPECT_EQ(Utils::JoinString(", ", {}), "");
}

TEST(Utils, LookAngleLevelsTheObjectAndTurnsItTowardsThePoint) {
    Engine engine;
    GameObject& figure = GameObject::Create("Figure");
    figure.transform().localRotation = Quaternion::Euler(10, 0, 5);
    // The result is a turn to add to the current angles, not the final rotation. From (10, 0, 5)
    // it must cancel the 10 and the 5.
    const Vector3 angles = Utils::getLookAngle(figure.transform(), {5, 0, 0});
    const Vector3 turned = figure.transform().localEulerAngles() + angles;
    // Brings an angle into 0 to 360, so -10 becomes 350. The 0.001 added by the callers keeps a
    // rounding error such as -0.0001 from wrapping to almost 360 and failing the check.
    auto wrapped = [](float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); };
    EXPECT_NEAR(wrapped(turned.x + 0.001f), 0.0f, 0.01f);
    EXPECT_NEAR(wrapped(turned.z + 0.001f), 0.0f, 0.01f);
    // Straight ahead needs no turn; a point to the right is a quarter turn.
    figure.transform().localRotation = Quaternion::identity();
    EXPECT_NEAR(Utils::getLookAngle(figure.transform(), {0, 0, 3}).y, 0.0f, 1e-3);
    EXPECT_NEAR(Utils::getLookAngle(figure.transform(), {3, 0, 0}).y, 90.0f, 1e-3);
}

TEST_F(UtilsInApp, ButtonInteractabilityDimsItsTexts) {
    // A null button is accepted and ignored.
    Utils::setButtonInteractable(nullptr, false, 1, 0.5f);
    Button* login = app->object("Canvas/PreLoginPane/PreLoginButton")->GetComponent<Button>();
    int clicks = 0;
    Subscription counting = login->onClick.subscribe([&] { ++clicks; });
    // The last two arguments are the text opacity when enabled and when disabled, so false picks
    // 0.5 here and true picks 1 below.
    Utils::setButtonInteractable(login, false, 1, 0.5f);
    EXPECT_FALSE(login->interactable);
    EXPECT_FLOAT_EQ(app->object("Canvas/PreLoginPane/PreLoginButton/Label")->GetComponent<Text>()->color.a, 0.5f);
    app->click("Canvas/PreLoginPane/PreLoginButton");
    EXPECT_EQ(clicks, 0);
    Utils::setButtonInteractable(login, true, 1, 0);
    EXPECT_FLOAT_EQ(app->object("Canvas/PreLoginPane/PreLoginButton/Label")->GetComponent<Text>()->color.a, 1.0f);
    ASSERT_TRUE(app->click("Canvas/PreLoginPane/PreLoginButton"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UtilsInApp, CanvasScalerFollowsTheLandscapeSetting) {
    Utils::UpdateCanvasScaler(nullptr);
    CanvasScaler* scaler = app->object("Canvas")->GetComponent<CanvasScaler>();
    // The setting is static and changes no canvas by itself; the scaler follows at the next
    // UpdateCanvasScaler. The test ends with landscape off, so later tests start from portrait.
    Utils::setARLandscape(true);
    Utils::UpdateCanvasScaler(scaler);
    EXPECT_EQ(scaler->referenceResolution, (Vector2{1920, 1080}));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 1);
    Utils::setARLandscape(false);
    Utils::UpdateCanvasScaler(scaler);
    EXPECT_EQ(scaler->referenceResolution, (Vector2{1080, 1920}));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0);
}

TEST_F(UtilsInApp, ComingSoonAndTheMakersPages) {
    Utils::ShowComingSoonPopup();
    ASSERT_TRUE(app->runUntil([] { return MessagePopup::instanceObject.alive(); }));
    EXPECT_EQ(app->textAt("MessagePopup/Panel/Title"), "Coming soon");
    EXPECT_EQ(app->textAt("MessagePopup/Panel/Message"), "This feature is currently being developed.\nCheck back soon!");
    EXPECT_TRUE(Utils::hasPopup());

    Utils::OpenWebHome();
    Utils::OpenTermsPage();
    Utils::OpenShop();
    Utils::OpenDiscord();
    const auto& urls = app->device().openedUrls;
    ASSERT_EQ(urls.size(), 4u);
    // The pages are compared with the home address, which ends in a slash, so the test does not
    // depend on the host name.
    EXPECT_EQ(urls[1], urls[0] + "pages/terms");
    EXPECT_EQ(urls[2], urls[0] + "collections");
    EXPECT_EQ(urls[3], urls[0] + "discord");
    EXPECT_FALSE(Utils::IsOffline());
    // No frame runs before the next check, so IsOffline reads the device at the moment of the
    // call.
    app->device().reachability = NetworkReachability::NotReachable;
    EXPECT_TRUE(Utils::IsOffline());
}
