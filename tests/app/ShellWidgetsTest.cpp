/*
 * Exercises the loading bar, the toast and the navigation bar by calling them directly and letting
 * measured time pass. The loading panel is built by hand, while the toast and navigation tests use
 * the real Home scene. Another test watches the bar in an app that is still starting. Timing
 * checks read values part-way and after the end of a movement, so the order and length of the
 * advances matter.
 */
#include <gtest/gtest.h>

#include "app/LoadingPanel.h"
#include "app/Navigator.h"
#include "app/NavigatorButton.h"
#include "app/SceneMgr.h"
#include "app/ToastMsg.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/app/ShellFixture.h"

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::ShellFixture;

namespace {
using ShellWidgets = ShellFixture;

// Goes on from Login to Home before each test. The constructor uses EXPECT because ASSERT returns
// from its function and cannot be used in a constructor.
struct HomeScreen : ShellFixture {
    HomeScreen() {
        SceneMgr::instance->Push("Home", LoadSceneMode::Single);
        EXPECT_TRUE(app->runUntilScene("Home"));
        app->step();
        navigator = app->find<Navigator>();
        subscription = navigator->OnItemActivated.subscribe([this](Navigator::NAV_ITEM_TYPE t) { activated.push_back(t); });
    }
    // Borrowed from the Home scene, so it is valid only while that scene stays loaded.
    Navigator* navigator = nullptr;
    std::vector<Navigator::NAV_ITEM_TYPE> activated;
    Subscription subscription;
};
} // namespace

TEST_F(ShellWidgets, TheLoadingBarOnlyMovesForwardAndCapsAtOne) {
    GameObject& holder = GameObject::Create("Panel", nullptr, TransformKind::Rect);
    GameObject& bar = GameObject::Create("Bar", &holder, TransformKind::Rect);
    Slider& slider = bar.AddComponent<Slider>();
    LoadingPanel& panel = holder.AddComponent<LoadingPanel>();
    panel.slider = &slider;
    app->step();

    // The lower 0.4 is ignored, leaving the target at 0.5. After 0.15 s, half the duration, the
    // bar is between 0.1 and 0.4; after 0.45 s in all it has arrived.
    panel.SetSliderValue(0.5f, 0.3f);
    panel.SetSliderValue(0.4f, 0.3f);
    EXPECT_FLOAT_EQ(panel.targetValue, 0.5f);
    app->advance(0.15f);
    EXPECT_GT(slider.value(), 0.1f);
    EXPECT_LT(slider.value(), 0.4f);
    app->advance(0.3f);
    EXPECT_NEAR(slider.value(), 0.5f, 1e-4);
    EXPECT_FALSE(panel.isDone);

    // A target above 1 is cut to 1, and reaching it sets isDone. The later 0.2 neither moves the
    // target back nor clears the flag.
    panel.SetSliderValue(2.0f, 0.3f);
    EXPECT_FLOAT_EQ(panel.targetValue, 1.0f);
    app->advance(0.4f);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_TRUE(panel.isDone);
    panel.SetSliderValue(0.2f, 0.3f);
    app->step();
    EXPECT_TRUE(panel.isDone) << "stays done";
}

TEST(StartUpBar, HeadsForFullBeforeLeavingTheStartUpScene) {
    // A plain app is needed because the shared fixture has already left the start-up scene.
    tromo::testing::TestApp fresh;
    Ref<LoadingPanel> panel;
    ASSERT_TRUE(fresh.runUntil([&] { return (panel = fresh.find<LoadingPanel>()).alive(); }));
    float furthest = 0;
    fresh.runUntil([&] {
        // The panel goes away with its scene, so the highest target is recorded while it lives.
        // The Ref turns false once the panel is destroyed, which also ends the wait.
        if (panel) furthest = std::max(furthest, panel->targetValue);
        return !panel;
    }, 10);
    EXPECT_FLOAT_EQ(furthest, 1.0f);
}

TEST_F(HomeScreen, TheToastFadesInHoldsAndFadesOutAndRestartsWhenShownAgain) {
    ToastMsg* toast = app->find<ToastMsg>();
    ASSERT_NE(toast, nullptr);
    CanvasGroup& group = *toast->canvasGroup;
    toast->show("Copied!");
    EXPECT_EQ(toast->messageText->text, "Copied!");
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    app->advance(0.4f);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    app->advance(0.5f);
    // Shown again 0.9 s after the first notice. One second later, 1.9 s after the first, the text
    // is still opaque, while a notice is gone 1.7 s after its own start. Only a restarted clock
    // explains both.
    toast->show("Again");
    EXPECT_FLOAT_EQ(group.alpha, 0.0f) << "a new notice starts from transparent";
    EXPECT_EQ(toast->messageText->text, "Again");
    app->advance(1.0f);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f) << "still held 1.0 s after the restart";
    app->advance(0.7f);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f) << "gone 1.6 s after the restart";
    toast->show("");
    EXPECT_EQ(toast->messageText->text, "Again") << "an empty message keeps the previous text";
}

TEST_F(HomeScreen, TheNavigationBarAnnouncesTheItemSwitchedOn) {
    ASSERT_EQ(navigator->buttons.size(), 4u);
    ASSERT_TRUE(app->click("Canvas/NavigationBar/RostersButton"));
    EXPECT_EQ(activated, std::vector<Navigator::NAV_ITEM_TYPE>{Navigator::NAV_ITEM_TYPE::ROSTERS});
    EXPECT_EQ(navigator->buttons[1]->GetComponent<Image>()->color, navigator->buttons[1]->activeColor);
    EXPECT_EQ(navigator->buttons[0]->GetComponent<Image>()->color, navigator->buttons[0]->normalColor);

    // Index 2 is the market item. With the rosters click before it, two activations are recorded,
    // and that count must hold to the end.
    navigator->ActiveIndex(2, true);
    EXPECT_EQ(activated.back(), Navigator::NAV_ITEM_TYPE::MARKET);
    navigator->ActiveIndex(2, true);
    EXPECT_EQ(activated.size(), 2u) << "a button already on does not notify again";
    // The false argument silences this one change; shouldCallback is true again afterwards.
    navigator->ActiveIndex(0, false);
    EXPECT_EQ(activated.size(), 2u) << "switched on quietly";
    EXPECT_TRUE(navigator->buttons[0]->toggle->isOn);
    EXPECT_TRUE(navigator->buttons[0]->shouldCallback) << "the next change notifies again";
    // There are four buttons, so index 9 is out of range and changes nothing.
    navigator->ActiveIndex(9, true);
    EXPECT_TRUE(navigator->buttons[0]->toggle->isOn);
    EXPECT_EQ(activated.size(), 2u);
}

TEST_F(HomeScreen, ShopAndStadiumButtonsOpenTheirPages) {
    navigator->OpenShop();
    navigator->OpenStadiumPage();
    ASSERT_EQ(app->device().openedUrls.size(), 2u);
    EXPECT_TRUE(app->device().openedUrls[0].ends_with("/collections"));
    EXPECT_NE(app->device().openedUrls[1], app->device().openedUrls[0]);
}
