/*
 * Runs the home scene in a test app against the fixture's database and checks when announcements
 * appear as a bar, how they leave and come back, and how tips are drawn by weight. The fixture
 * pins the UTC clock before the app launches and signs in. The bar tests then publish their
 * records, enter home and wait for a bar. From there time moves in whole frames through one
 * helper, which also keeps the count the interval checks are measured against. The weighted draw
 * itself is tested without an app.
 */
#include "home/HomeNotificationManager.h"
#include "home/NotificationBar.h"
#include "home/TipOfTheDayController.h"
#include "home/TipOfTheDayManager.h"
#include "home/UtcClock.h"
#include "platform/engine/Input.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "tests/home/HomeFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::HomeFixture;
using tromo::testing::TestApp;

namespace {

nlohmann::json stamp(const char* text) {
    return {{"$timestamp", text}};
}

struct HomeNotifications : HomeFixture {
    HomeNotifications() {
        // Pinned in the constructor because SetUp runs after it, so the app already launches under
        // this time. The start and end stamps in the tests are chosen around it.
        UtcClock::source = [] { return *parseCloudTime("2030-06-01T12:00:00Z"); };
    }
    // The source is static, so without this reset the pinned time would carry over into later
    // tests of the same process.
    ~HomeNotifications() override { UtcClock::source = {}; }

    void SetUp() override {
        launch();
        signIn();
    }
    void publish(const std::string& id, const nlohmann::json& fields) {
        cloud.database->setDocument("Notifications", id, fields);
    }
    // Seconds of app time.
    float elapsed = 0;
    // Rounds to whole steps, so `elapsed` follows the frames really run and not the seconds asked
    // for. A failed ASSERT in here leaves only this helper; the calling test goes on.
    void frames(float seconds) {
        const int count = static_cast<int>(std::lround(seconds / TestApp::kStep));
        for (int i = 0; i < count; ++i) {
            app().step();
            elapsed += TestApp::kStep;
            ASSERT_LE(app().findAll<NotificationBar>().size(), 1u) << "one bar at a time";
        }
    }
    // An empty string stands for "no bar, or a bar without a notification", which is what the
    // waits and checks compare against.
    std::string shownId() const {
        NotificationBar* bar = NotificationBar::instance.get();
        return bar && bar->info ? bar->info->Id : std::string();
    }
};

} // namespace

TEST_F(HomeNotifications, OneBarAtATimeScrollsItsTextThreeTimesAndComesBackAfterItsInterval) {
    // Both records share this window and interval, so only their start stamps can decide which
    // goes first.
    const nlohmann::json running = {{"start", stamp("2030-01-01T00:00:00Z")},
                                    {"end", stamp("2030-12-31T00:00:00Z")},
                                    {"interval", 300},
                                    {"TextDuration", "20"}};
    nlohmann::json first = running, second = running;
    first["text"] = "Double points all weekend on every registered tile";
    first["start"] = stamp("2030-02-01T00:00:00Z");
    second["text"] = "New designs arrive on Friday";
    publish("first", first);
    publish("second", second);
    // Has a start but no end: it is loaded with the others and counted in `allInfos`, yet must
    // stay out of `currentInfos`.
    publish("no-end", {{"text", "never"}, {"start", stamp("2030-01-01T00:00:00Z")}});
    enterHome();
    ASSERT_TRUE(app().runUntil([this] { return !shownId().empty(); }, 3));
    EXPECT_EQ(shownId(), "first") << "the latest start comes first";

    NotificationBar& bar = *NotificationBar::instance;
    const float width = bar.messageText->preferredWidth();
    ASSERT_GT(width, 0);
    EXPECT_FLOAT_EQ(bar.messageRect->rectTransform()->sizeDelta.x, width);
    const float pass = NotificationBar::passSeconds(20, width, 1080);
    // The time grows with the distance: 20 s is for one 1080-pixel screen width, and 600 pixels of
    // text must also clear the screen, so 20 * (600 + 1080) / 1080 = 31.11.
    EXPECT_NEAR(NotificationBar::passSeconds(20, 600, 1080), 31.11f, 0.01f);
    const float startX = bar.messageRect->rectTransform()->anchoredPosition.x;

    // Waiting with runUntil does not add to `elapsed`, so the count is restarted here by hand, at
    // the first frame the bar is seen.
    elapsed = 0;
    frames(NotificationBar::TWEEN_DURATION);
    EXPECT_NEAR(bar.canvasGroup->alpha, 1, 0.01f);
    EXPECT_NEAR(bar.canvasGroup->GetComponent<RectTransform>()->anchoredPosition.y, 1920, 1);
    for (int k = 0; k < NotificationBar::kPasses; ++k) {
        frames(pass * 0.5f);
        // The expected value is the midpoint between the starting x and -(width + 1080), so it
        // holds only while the text moves at an even speed. The 20 pixels absorb the rounding to
        // frames.
        const float midX = bar.messageRect->rectTransform()->anchoredPosition.x;
        EXPECT_NEAR(midX, (startX - (width + 1080)) / 2, 20) << "half-way through pass " << k;
        // Stops a tenth of a second short of the end of the pass to see that the first bar is
        // still up, then plays the rest.
        frames(pass * 0.5f - 0.1f);
        EXPECT_EQ(shownId(), "first");
        frames(0.1f);
    }
    frames(NotificationBar::TWEEN_DURATION + 0.15f);
    EXPECT_EQ(shownId(), "second") << "the other one follows once the first has gone";
    // The limit of 260 s keeps a bar that stays up from looping forever, and leaves time before
    // the 300 s mark checked below.
    while (!shownId().empty() && elapsed < 260)
        frames(TestApp::kStep);
    ASSERT_TRUE(shownId().empty());

    // `elapsed` counts from the frame the first showing began.
    frames(300 - elapsed - 0.5f);
    EXPECT_TRUE(shownId().empty()) << "not before its interval";
    // Crosses the mark: from about 299.5 s to 300.5 s after the first showing.
    frames(1);
    EXPECT_EQ(shownId(), "first");
    EXPECT_EQ(HomeNotificationManager::instance->allInfos.size(), 3u);
    EXPECT_EQ(HomeNotificationManager::instance->currentInfos.size(), 2u)
        << "without an end it is never current";
}

TEST_F(HomeNotifications, ASwipeUpSendsTheBarAwayAndTheNotificationReturnsAfterItsInterval) {
    publish("only", {{"text", "Swipe me"},
                     {"start", stamp("2030-01-01T00:00:00Z")},
                     {"end", stamp("2030-12-31T00:00:00Z")},
                     {"interval", 120}});
    enterHome();
    ASSERT_TRUE(app().runUntil([this] { return !shownId().empty(); }, 3));
    elapsed = 0;
    frames(2);
    NotificationBar::instance->onUserSwipeUp();
    // The id goes empty at the swipe itself, while the bar's object may live on until its closing
    // tween has ended.
    EXPECT_TRUE(shownId().empty()) << "no longer the bar shown";
    frames(NotificationBar::TWEEN_DURATION + 0.1f);
    EXPECT_TRUE(app().findAll<NotificationBar>().empty());
    // Brings the count to about 119 s, and the next call to about 120.5 s. The interval therefore
    // runs from the showing: counted from the swipe at 2 s, the bar would be due only at 122 s.
    frames(120 - elapsed - 1);
    EXPECT_TRUE(shownId().empty());
    frames(1.5f);
    EXPECT_EQ(shownId(), "only");
}

TEST_F(HomeNotifications, AFingerDraggedUpOverTheBarSendsItAwayAndTheBarLeavesTheHeaderButtonsFree) {
    publish("only", {{"text", "Drag me away"},
                     {"start", stamp("2030-01-01T00:00:00Z")},
                     {"end", stamp("2030-12-31T00:00:00Z")},
                     {"interval", 120}});
    enterHome();
    ASSERT_TRUE(app().runUntil([this] { return !shownId().empty(); }, 3));
    // The bar must have finished sliding in, because its rectangle is read once and both drags
    // start from that centre.
    frames(NotificationBar::TWEEN_DURATION + 0.1f);
    NotificationBar& bar = *NotificationBar::instance;
    const Rect barRect = screenRect(*bar.canvasGroup->gameObject().rectTransform());
    for (const char* button : {"Canvas/Header/SettingsButton", "Canvas/Header/DiamondsButton"}) {
        const Rect header = screenRect(*app().object(button)->rectTransform());
        // Screen y grows upwards, so the top edge of the bar is y + height and must not pass the
        // bottom edge of the button.
        EXPECT_LE(barRect.y + barRect.height, header.y) << button << " stays free above the bar";
    }
    EXPECT_GT(barRect.y, 0);

    // Down, a 300-pixel drag in steps, up: as a finger does it. Only a swipe up (or right) sends the bar
    // away; pulling it down leaves it.
    Input& input = app().engine().input();
    // Each event gets its own frame. A drag of 300 pixels becomes six moves of 50.
    const auto dragBy = [&](float dy) {
        Vector2 finger = barRect.center();
        input.queuePointer({0, finger, PointerPhase::Down});
        app().step();
        for (int i = 0; i < 6; ++i) {
            finger.y += dy / 6;
            input.queuePointer({0, finger, PointerPhase::Move});
            app().step();
        }
        input.queuePointer({0, finger, PointerPhase::Up});
        app().step();
    };
    // The downward drag comes first because it has to leave the bar in place for the second one.
    dragBy(-300);
    EXPECT_EQ(shownId(), "only") << "a drag down keeps the bar";
    dragBy(300);
    EXPECT_TRUE(shownId().empty()) << "the drag up closed the bar";
    frames(NotificationBar::TWEEN_DURATION + 0.1f);
    EXPECT_TRUE(app().findAll<NotificationBar>().empty());
}

TEST(TipDraw, TheRunningSumOfWeightsPicksTheTip) {
    // The running sums are 1, 2 and 4, and the first sum above the roll wins: 0 gives a, 1 gives
    // b, 2 and 3 give c. A roll of 4 exceeds no sum, and a weight of 0 cannot win even on a roll
    // of 0.
    const std::vector<TipOfTheDay> tips = {{1, "a"}, {1, "b"}, {2, "c"}};
    EXPECT_EQ(TipOfTheDayManager::pick(tips, 0)->message, "a");
    EXPECT_EQ(TipOfTheDayManager::pick(tips, 1)->message, "b");
    EXPECT_EQ(TipOfTheDayManager::pick(tips, 2)->message, "c");
    EXPECT_EQ(TipOfTheDayManager::pick(tips, 3)->message, "c");
    EXPECT_EQ(TipOfTheDayManager::pick(tips, 4), nullptr);
    EXPECT_EQ(TipOfTheDayManager::pick({{0, "never"}}, 0), nullptr);
}

TEST_F(HomeNotifications, TipsAreDrawnByWeightAndThePanelShowsEachNewOne) {
    enterHome();
    TipOfTheDayManager& tips = *TipOfTheDayManager::instance;
    ASSERT_TRUE(app().runUntil([&] { return tips.currentMessage.has_value(); }, 3)) << "the tips file loads";
    TipOfTheDayController& panel = *app().find<TipOfTheDayController>();
    EXPECT_EQ(panel.textUI->text, *tips.currentMessage);
    EXPECT_GT(tips.messageDuration, TipOfTheDayManager::MESSAGE_DURATION - 5)
        << "drawn at the load, two hours to go";
    EXPECT_LE(tips.messageDuration, TipOfTheDayManager::MESSAGE_DURATION);

    tips.tipOfTheDays = std::vector<TipOfTheDay>{{1, "a"}, {1, "b"}, {2, "c"}};
    // The total is set by hand with the list and has to equal the sum of its weights, 1 + 1 + 2.
    tips.weightedTotal = 4;
    std::map<std::string, int> drawn;
    // With 8000 draws the standard deviation of a share is about 0.005, so the tolerance of 0.025
    // is over four deviations wide and a chance failure is very rare.
    constexpr int kDraws = 8000;
    for (int i = 0; i < kDraws; ++i) {
        tips.changeMessage();
        ++drawn[*tips.currentMessage];
    }
    EXPECT_NEAR(drawn["a"] / double(kDraws), 0.25, 0.025);
    EXPECT_NEAR(drawn["b"] / double(kDraws), 0.25, 0.025);
    EXPECT_NEAR(drawn["c"] / double(kDraws), 0.5, 0.025);
    EXPECT_EQ(panel.textUI->text, *tips.currentMessage);

    const std::string before = *tips.currentMessage;
    app().advance(TipOfTheDayManager::MESSAGE_DURATION - 1);
    EXPECT_EQ(*tips.currentMessage, before) << "a tip stays for two hours";
}
