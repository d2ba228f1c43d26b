#include "audio/AudioManager.h"
#include "data/ConfigManager.h"
#include "data/PlayerPrefConstants.h"
#include "home/CountdownText.h"
#include "home/EventDisplayCarousel.h"
#include "home/EventInfo.h"
#include "home/EventManager.h"
#include "home/HomeMenuEventManager.h"
#include "home/HomeVersusEvent.h"
#include "home/LimitedTimeEvent.h"
#include "home/PlayerGroupEvent.h"
#include "home/SantaSleighFliesEvent.h"
#include "home/Sleigh.h"
#include "home/UtcClock.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "services/docdb/DocumentDatabaseModule.h"
#include "tests/home/HomeFixture.h"
#include "tests/services/docdb/DevstackTestServer.h"
#include "units/BaseUnit.h"
#include "units/HomePlayer.h"
#include "units/PlayerLoadManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace std::chrono_literals;
using tromo::testing::HomeFixture;

namespace {

// Only for literals that are valid times, as the result is dereferenced unchecked.
CloudTime at(const char* text) {
    return *parseCloudTime(text);
}

// Plain JSON has no type for times, so a time is written as an object with this one key. A bare
// string would arrive as text.
nlohmann::json stamp(const char* text) {
    return {{"$timestamp", text}};
}

// Calling this with {} passes a JSON null, which is turned into an empty object so that the
// document has a field map. The helper returns a value, so ASSERT cannot be used; the expectation
// is followed by an if, and a failure leaves the document without fields.
EventInfo eventFrom(const nlohmann::json& plain, const std::string& id = "e") {
    CloudDocument document;
    document.id = id;
    const CloudValue fields = CloudValue::fromPlainJson(plain.is_null() ? nlohmann::json::object() : plain);
    EXPECT_NE(fields.asMap(), nullptr);
    if (fields.asMap())
        document.fields = *fields.asMap();
    EventInfo info;
    info.init(document);
    return info;
}

} // namespace

TEST(EventRecord, IsAvailableFromItsStartToItsEndBothIncludedAndNeverWhenDisabled) {
    // One microsecond on either side is the step used to show that both ends belong to the event.
    const EventInfo info =
        eventFrom({{"start", stamp("2030-01-01T00:00:00Z")}, {"end", stamp("2030-01-02T00:00:00Z")}});
    EXPECT_FALSE(info.isAvailable(at("2030-01-01T00:00:00Z") - 1us));
    EXPECT_TRUE(info.isAvailable(at("2030-01-01T00:00:00Z")));
    EXPECT_TRUE(info.isAvailable(at("2030-01-02T00:00:00Z")));
    EXPECT_FALSE(info.isAvailable(at("2030-01-02T00:00:00Z") + 1us));

    // A missing start or end leaves that side open, while "disabled" shuts the event out even
    // without dates.
    const EventInfo always = eventFrom({{"title", "no dates"}});
    EXPECT_TRUE(always.isAvailable(at("0001-01-01T00:00:00Z")));
    EXPECT_TRUE(always.isAvailable(at("9999-12-31T23:59:59.999999Z")));
    EXPECT_FALSE(eventFrom({{"disabled", true}}).isAvailable(at("2030-01-01T00:00:00Z")));
}

TEST(EventRecord, ReadsEveryFieldWithTheOldBodyNameAsFallback) {
    const EventInfo old = eventFrom({{"desc", "old body"}});
    EXPECT_EQ(old.description, "old body");
    EXPECT_EQ(eventFrom({{"desc", "old body"}, {"description", "new body"}}).description, "new body");

    // Values of another type are converted: the number 7 becomes the player "7" and the text "240"
    // the interval 240. The level "rookie" is matched without regard to case.
    const EventInfo info = eventFrom({{"type", "AR"},
                                      {"display", "pets"},
                                      {"players", {"Ibrahim Diallo", 7}},
                                      {"levels", {"rookie"}},
                                      {"interval", "240"},
                                      {"isTimeDisplay", false}},
                                     "pets-1");
    EXPECT_EQ(info.Id, "pets-1");
    EXPECT_EQ(info.players, (std::vector<std::string>{"Ibrahim Diallo", "7"}));
    EXPECT_FLOAT_EQ(info.interval, 240);
    EXPECT_FALSE(info.isTimeDisplay);
    EXPECT_TRUE(info.isLevel(LEVEL::ROOKIE));
    EXPECT_FALSE(info.isLevel(LEVEL::MVP));
    // BASIC is what unknown level names turn into elsewhere, so an event without levels must not
    // be taken for one that asks for BASIC.
    EXPECT_FALSE(eventFrom({}).isLevel(LEVEL::BASIC)) << "no levels, no level";
    EXPECT_FALSE(eventFrom({}).players.has_value());
    EXPECT_FLOAT_EQ(eventFrom({}).interval, 300);
}

TEST(EventCountdown, RoundsAStartedMinuteUpAndClampsTheMinutes) {
    const CloudTime now = at("2030-01-01T00:00:00Z");
    // The 10 seconds count as a begun minute, so 4 minutes become 5. Hours are not split into
    // days.
    EXPECT_EQ(countdownText(now + 26h + 4min + 10s, now, " countdown"), "26:05 countdown");
    // Here rounding up would give 60 minutes. They are held at 59 and the hour is not raised, so
    // 1:59:30 reads "01:59", whereas a full two hours reads "02:00".
    EXPECT_EQ(countdownText(now + 1h + 59min + 30s, now, " remain"), "01:59 remain");
    EXPECT_EQ(countdownText(now + 30s, now, " countdown"), "00:01 countdown");
    EXPECT_EQ(countdownText(now + 2h, now, ""), "02:00");
    EXPECT_EQ(countdownText(now + 120h, now, ""), "120:00");
    EXPECT_EQ(countdownText(now - 5min, now, ""), "00:00") << "past the end nothing goes negative";
}

namespace {

// The home screen signed in, the clock of its timed records fixed at `now` unless a test moves it.
struct HomeEvents : HomeFixture {
    CloudTime now = at("2030-06-01T12:00:00Z");

    HomeEvents() {
        // Reads the member at each call, so a test moves the clock just by assigning `now`. Frames
        // that run do not move it.
        UtcClock::source = [this] { return now; };
    }
    // The source refers to this fixture, so it must not outlast it.
    ~HomeEvents() override { UtcClock::source = {}; }

    // The order matters: signing in needs the launched app, and the home screen needs the
    // signed-in user.
    void SetUp() override {
        launch();
        signIn();
        enterHome();
    }
    void publish(const std::string& id, nlohmann::json fields) {
        // emplace adds the type only when it is absent, so a test can still publish an event of
        // another type.
        fields.emplace("type", "Home Menu");
        cloud.database->setDocument("Events", id, fields);
    }
    std::vector<DisplayEvent*> displays() const { return app().findAll<DisplayEvent>(); }
    template <class T> T* display() const { return app().find<T>(); }
    // Runs frames until the condition holds and gives false once the seconds are used up, so a
    // test waits no longer than it has to.
    bool showsWithin(float seconds, const std::function<bool()>& condition) {
        return app().runUntil(condition, seconds);
    }
};

} // namespace

TEST_F(HomeEvents, TwoEventsOfOneDisplayShareItAndTheEarlierStartWins) {
    // Published before the other event but starting later, so the result cannot come from the
    // order of writing. Both have begun by the fixed time and would be shown on their own.
    publish("late", {{"display", "HomeVersusEvent"},
                     {"title", "Later start"},
                     {"start", stamp("2030-05-20T00:00:00Z")},
                     {"players", {"Ibrahim Diallo", "Quentin Reyes", "Nikolai Varga"}}});
    publish("early", {{"display", "HomeVersusEvent"},
                      {"title", "Earlier start"},
                      {"desc", "From the old field"},
                      {"start", stamp("2030-05-01T00:00:00Z")},
                      {"end", stamp("2030-06-02T14:04:10Z")},
                      {"players", {"Ibrahim Diallo", "Quentin Reyes", "Nikolai Varga"}}});
    // No template has this name; the event must be passed over without disturbing the others,
    // which leaves a single display.
    publish("elsewhere", {{"display", "NoSuchTemplate"}, {"title", "skipped"}});
    ASSERT_TRUE(showsWithin(3, [this] { return display<HomeVersusEvent>() != nullptr; }));
    app().advance(2.5f);

    ASSERT_EQ(displays().size(), 1u);
    HomeVersusEvent& versus = *display<HomeVersusEvent>();
    EXPECT_EQ(versus.eventInfo()->Id, "early");
    EXPECT_EQ(versus.title->text, "Earlier start");
    EXPECT_EQ(versus.description->text, "From the old field");
    // From 12:00:00 on 1 June to 14:04:10 on 2 June is 26 h 4 min 10 s, rounded up to the next
    // minute.
    EXPECT_EQ(versus.remainTimeText->text, "26:05 countdown");
    // The event names three players but the display has two places, so the third is not shown.
    ASSERT_EQ(versus.playerPositions.size(), 2u);
    EXPECT_EQ(versus.playerPositions[0]->children().size(), 1u);
    EXPECT_EQ(versus.playerPositions[0]->children().front()->name(), "Ibrahim Diallo");
    EXPECT_EQ(versus.playerPositions[1]->children().front()->name(), "Quentin Reyes");
    EXPECT_EQ(HomeMenuEventManager::instance->currentDisplayEvents.size(), 1u);
}

TEST_F(HomeEvents, AGroupIsCentredAtItsSpacingAndShowsEachPlayerOnce) {
    // Ezra Lockwood is named twice, so four names make three figures, in the order of first
    // mention.
    publish("group", {{"display", "PlayerGroupEvent"},
                      {"title", "Trio"},
                      {"isTimeDisplay", false},
                      {"players", {"Nikolai Varga", "Ezra Lockwood", "Amari Wells", "Ezra Lockwood"}}});
    ASSERT_TRUE(showsWithin(3, [this] { return display<PlayerGroupEvent>() != nullptr; }));
    app().advance(2.5f);

    PlayerGroupEvent& group = *display<PlayerGroupEvent>();
    const float d = group.playerDistance;
    ASSERT_GT(d, 0);
    const auto& row = group.playerPosition->children();
    ASSERT_EQ(row.size(), 3u);
    // The figures stand at 0, -d and -2d inside the row, and the row itself is moved by (3 - 1) /
    // 2 * d = d. Together that gives d, 0 and -d, centred on the origin.
    for (std::size_t k = 0; k < row.size(); ++k) {
        EXPECT_FLOAT_EQ(row[k]->transform().localPosition.x, -static_cast<float>(k) * d);
        EXPECT_TRUE(row[k]->activeSelf());
    }
    EXPECT_EQ(row[1]->name(), "Ezra Lockwood");
    EXPECT_FLOAT_EQ(group.playerPosition->transform().localPosition.x, d);
    EXPECT_FALSE(group.remainTimeText->gameObject().activeSelf()) << "no countdown asked for";
}

namespace {

// The figure's scale is its player's height, its idle cycle counts the basic level's moves.
void expectFigureOf(const GameObject& figure, const std::string& player) {
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on with its next
    // line.
    const PlayerConfig* config = ConfigManager::getPlayerConfigByName(player);
    ASSERT_NE(config, nullptr) << player;
    EXPECT_EQ(figure.name(), config->NAME);
    const auto* unit = figure.GetComponent<BaseUnit>();
    ASSERT_NE(unit, nullptr) << player << " stands as a figure, not a card";
    EXPECT_EQ(figure.rectTransform(), nullptr) << player << " is a 3D object, not a UI one";
    EXPECT_FLOAT_EQ(figure.transform().localScale.y, config->height()) << player;
    EXPECT_EQ(unit->animCount, config->getAnimCount(LEVEL::BASIC)) << player;
}

std::string controllerOf(const GameObject& figure) {
    const auto* animator = figure.GetComponentInChildren<Animator>(true);
    return animator && animator->runtimeAnimatorController() ? animator->runtimeAnimatorController()->name
                                                             : "";
}

// Users of the shared figure load of `player`, or -1 when there is no such load.
int usersOfFigure(const std::string& player) {
    // The results 0 and -1 mean different things: 0 is a load that is still kept but has no living
    // user, -1 one that has been dropped. References to destroyed objects stay in the list and are
    // not counted.
    PlayerLoadManager* loads = PlayerLoadManager::instance.get();
    if (!loads)
        return -1;
    auto it = loads->loadPlayerHandlers.find(player);
    if (it == loads->loadPlayerHandlers.end())
        return -1;
    return static_cast<int>(std::count_if(it->second->refObjects.begin(), it->second->refObjects.end(),
                                          [](const auto& r) { return r.alive(); }));
}

} // namespace

TEST_F(HomeEvents, TheDisplaysStandFiguresAtTheirHeightsWithTheirAnimationsAndLetThemGo) {
    // The limited event ends five seconds after the fixed time, yet it stays up however many
    // frames run, until `now` is moved.
    publish("versus", {{"display", "HomeVersusEvent"}, {"players", {"Zion Hart", "Amari Wells"}}});
    publish("group", {{"display", "PlayerGroupEvent"}, {"players", {"Nikolai Varga", "Ezra Lockwood"}}});
    publish("limited", {{"display", "LimitedTimeEvent"}, {"end", stamp("2030-06-01T12:00:05Z")}});
    // A display can exist before its figures are loaded, so the wait also covers the figures that
    // are checked below.
    ASSERT_TRUE(showsWithin(5, [this] {
        auto* versus = display<HomeVersusEvent>();
        auto* group = display<PlayerGroupEvent>();
        auto* limited = display<LimitedTimeEvent>();
        return versus && group && limited && versus->playerPositions[1]->children().size() == 1 &&
               group->playerPosition->children().size() == 2 && limited->currentCharacter;
    }));
    app().advance(1.5f);

    HomeVersusEvent& versus = *display<HomeVersusEvent>();
    expectFigureOf(*versus.playerPositions[0]->children().front(), "Zion Hart");
    expectFigureOf(*versus.playerPositions[1]->children().front(), "Amari Wells");
    ASSERT_NE(versus.rootObjectTransform.get(), nullptr);
    EXPECT_EQ(versus.rootObjectTransform->parent(), nullptr) << "the figures stand outside the UI";

    PlayerGroupEvent& group = *display<PlayerGroupEvent>();
    for (const auto& figure : group.playerPosition->children()) {
        expectFigureOf(*figure, figure->name());
        // The animator's controller must be the one the group refers to by key, which replaces the
        // figure's own.
        EXPECT_EQ(controllerOf(*figure), group.runtimeAnimatorController.key);
    }
    EXPECT_EQ(group.runtimeAnimatorController.key, "Celebrate");
    EXPECT_EQ(group.loadHandlers.size(), 2u);

    LimitedTimeEvent& limited = *display<LimitedTimeEvent>();
    // Each stage stands apart, out of sight of the others' cameras.
    const float stages[] = {versus.rootObjectTransform->transform().position().x,
                            group.rootObjectTransform->transform().position().x,
                            limited.rootObjectTransform->transform().position().x};
    // Each pair is compared, since two stages could be far from the third and still share one
    // place.
    EXPECT_GE(std::abs(stages[0] - stages[1]), 50);
    EXPECT_GE(std::abs(stages[1] - stages[2]), 50);
    EXPECT_GE(std::abs(stages[0] - stages[2]), 50);
    GameObject& character = *limited.currentCharacter;
    EXPECT_FALSE(character.GetComponent<BaseUnit>()->enabled())
        << "the home player moves it, not its own cycle";
    auto* homePlayer = character.GetComponent<HomePlayer>();
    ASSERT_NE(homePlayer, nullptr);
    ASSERT_NE(homePlayer->animator.get(), nullptr);
    EXPECT_EQ(controllerOf(character), "HomePlayerController");
    EXPECT_EQ(homePlayer->animator.get(), character.GetComponentInChildren<Animator>(true));
    // Copied, because the figure is destroyed with its display while its load is still asked about
    // by name.
    const std::string drawn = character.name();
    EXPECT_EQ(usersOfFigure(drawn), 1);
    EXPECT_EQ(usersOfFigure("Zion Hart"), 1);

    // The limited-time event ends: its display goes and lets go of its figure, which is released 10 s on.
    now = at("2030-06-01T12:00:06Z");
    ASSERT_TRUE(showsWithin(1.5f, [this] { return display<LimitedTimeEvent>() == nullptr; }));
    EXPECT_EQ(usersOfFigure(drawn), 0) << "held only by the scene's shared loads now";
    // The load lost its last user just before, so nine seconds fall short of the ten it is kept
    // for, and two more pass them.
    app().advance(9);
    EXPECT_EQ(usersOfFigure(drawn), 0) << "kept for a while in case it is shown again";
    app().advance(2);
    EXPECT_EQ(usersOfFigure(drawn), -1) << "released 10 s after its last user";
    EXPECT_EQ(usersOfFigure("Zion Hart"), 1) << "the other displays keep theirs";
}

TEST_F(HomeEvents, ADisplayLivesOnTheHomePageAndLeavesTheScreenWithIt) {
    publish("versus", {{"display", "HomeVersusEvent"}, {"players", {"Zion Hart", "Amari Wells"}}});
    ASSERT_TRUE(showsWithin(3, [this] { return display<HomeVersusEvent>() != nullptr; }));
    // One more frame, so that the layout has placed the new display before its rectangle is read.
    app().step();
    const RectTransform& shown = *display<HomeVersusEvent>()->gameObject().rectTransform();
    // Only the horizontal range counts, as pages lie side by side on a screen 1080 wide. Touching
    // an edge is not enough: x = 1080 is off screen, and so is x = -200 with a width of 200.
    const auto onScreen = [&] {
        const Rect r = screenRect(shown);
        return r.x < 1080 && r.x + r.width > 0;
    };
    EXPECT_TRUE(onScreen());
    for (const char* page : {"RostersButton", "MarketButton", "StadiumButton"}) {
        ASSERT_TRUE(app().click(std::string("Canvas/NavigationBar/") + page));
        // Gives the change of page time to finish before the position is judged.
        app().advance(0.3f);
        EXPECT_FALSE(onScreen()) << "the display is not on the page of " << page;
    }
    ASSERT_TRUE(app().click("Canvas/NavigationBar/HomeButton"));
    app().advance(0.3f);
    EXPECT_TRUE(onScreen());
}

TEST_F(HomeEvents, DisplaysUpTogetherTakeTurnsInTheirPlaceOnThePage) {
    publish("versus", {{"display", "HomeVersusEvent"}, {"players", {"Zion Hart", "Amari Wells"}}});
    publish("group", {{"display", "PlayerGroupEvent"}, {"players", {"Nikolai Varga"}}});
    ASSERT_TRUE(showsWithin(5, [this] {
        auto* group = display<PlayerGroupEvent>();
        return display<HomeVersusEvent>() && group && group->playerPosition->children().size() == 1;
    }));
    app().step();
    const auto* carousel = app().find<EventDisplayCarousel>();
    ASSERT_NE(carousel, nullptr);
    // Takes the alpha in effect on the object, so a canvas group on a parent that hides the
    // display is counted too.
    const auto alphaOf = [](const DisplayEvent* shown) {
        return CanvasGroup::effectOn(shown->gameObject()).alpha;
    };
    // Which display has the first turn is left open; the other one is worked out from it.
    const DisplayEvent* first = carousel->shown()->GetComponent<DisplayEvent>();
    const DisplayEvent* second = first == display<HomeVersusEvent>()
                                     ? static_cast<DisplayEvent*>(display<PlayerGroupEvent>())
                                     : display<HomeVersusEvent>();
    EXPECT_FLOAT_EQ(alphaOf(first), 1);
    EXPECT_FLOAT_EQ(alphaOf(second), 0) << "one display at a time in the one place";
    app().advance(carousel->secondsPerDisplay);
    EXPECT_EQ(carousel->shown(), &second->gameObject());
    EXPECT_FLOAT_EQ(alphaOf(first), 0);
    EXPECT_FLOAT_EQ(alphaOf(second), 1);
    // With two displays, a second full turn must come back to the first one.
    app().advance(carousel->secondsPerDisplay);
    EXPECT_EQ(carousel->shown(), &first->gameObject()) << "and round again";
}

TEST_F(HomeEvents, TwoGroupEventsOnOneDisplayShowTheWinnersFiguresAndThenTheOthers) {
    // Both events are available at the fixed time and want the same display. This one starts
    // earlier and so wins, but it ends after three seconds, which makes room for the other.
    publish("first", {{"display", "PlayerGroupEvent"},
                      {"start", stamp("2030-05-01T00:00:00Z")},
                      {"end", stamp("2030-06-01T12:00:03Z")},
                      {"players", {"Nikolai Varga", "Ezra Lockwood"}}});
    publish("second", {{"display", "PlayerGroupEvent"},
                       {"start", stamp("2030-05-20T00:00:00Z")},
                       {"players", {"Amari Wells"}}});
    // Names in the order of the row, or an empty list while there is no display, so it can be
    // polled from the start.
    const auto rowNames = [this] {
        std::vector<std::string> names;
        if (auto* group = display<PlayerGroupEvent>())
            for (const auto& child : group->playerPosition->children())
                names.push_back(child->name());
        return names;
    };
    const std::vector<std::string> first{"Nikolai Varga", "Ezra Lockwood"};
    ASSERT_TRUE(showsWithin(5, [&] { return rowNames() == first; }));
    // Runs on after the first match, to catch a later update that would put the other event's
    // figures in the row.
    app().advance(1.5f);
    EXPECT_EQ(rowNames(), first) << "the earlier start is written last and wins";
    EXPECT_EQ(app().findAll<PlayerGroupEvent>().size(), 1u);
    EXPECT_EQ(display<PlayerGroupEvent>()->eventInfo()->Id, "first");

    // One second past the end of the first event. The second takes over with its own figures, none
    // of the former remaining, and there is still just one display.
    now = at("2030-06-01T12:00:04Z");
    ASSERT_TRUE(showsWithin(3, [&] { return rowNames() == std::vector<std::string>{"Amari Wells"}; }));
    app().advance(1.5f);
    EXPECT_EQ(display<PlayerGroupEvent>()->eventInfo()->Id, "second");
    expectFigureOf(*display<PlayerGroupEvent>()->playerPosition->children().front(), "Amari Wells");
    EXPECT_EQ(app().findAll<PlayerGroupEvent>().size(), 1u);
    // Exactly one user shows that the change of events did not load or hold the figure twice.
    EXPECT_EQ(usersOfFigure("Amari Wells"), 1);
}

TEST_F(HomeEvents, TheCountdownReadsOneMinuteToTheLastAndTheDisplayGoesWithinASecondOfTheEnd) {
    publish("ending", {{"display", "PlayerGroupEvent"},
                       {"players", {"Amari Wells"}},
                       {"end", stamp("2030-06-01T12:00:30Z")}});
    ASSERT_TRUE(showsWithin(3, [this] { return display<PlayerGroupEvent>() != nullptr; }));
    app().advance(1.5f);
    // Thirty seconds are left on the fixed clock, and a begun minute counts as a whole one. The
    // seconds of frame time that have passed do not lower it.
    EXPECT_EQ(display<PlayerGroupEvent>()->remainTimeText->text, "00:01 countdown");

    now = at("2030-06-01T12:00:30Z");
    // Slightly more than a second, so that at least one of the regular checks falls into the wait.
    // The end belongs to the event, so that check must keep the display.
    app().advance(1.1f);
    ASSERT_NE(display<PlayerGroupEvent>(), nullptr) << "still on at its very end";
    // One microsecond past the end is enough for the next check to remove it.
    now += 1us;
    app().advance(1.1f);
    EXPECT_EQ(display<PlayerGroupEvent>(), nullptr);
    EXPECT_TRUE(HomeMenuEventManager::instance->currentDisplayEvents.empty());
}

TEST_F(HomeEvents, TheSleighFliesAtOnceAndThenEveryIntervalOfFrameTime) {
    publish("sleigh", {{"display", "SantaSleighFliesEvent"}, {"interval", 300}});
    ASSERT_TRUE(showsWithin(3, [this] { return display<SantaSleighFliesEvent>() != nullptr; }));
    // Gives the new display its first frame, on which the first flight starts.
    app().step();
    SantaSleighFliesEvent& event = *display<SantaSleighFliesEvent>();
    Sleigh& sleigh = *event.sleighAnimation;
    EXPECT_TRUE(sleigh.isFlying()) << "the first flight is at the first frame";
    // One second past the flight's length, so the end of the flight does not hang on a single
    // frame.
    app().advance(sleigh.flightSeconds + 1);
    EXPECT_FALSE(sleigh.isFlying());

    // Together with the wait above this comes to 298 seconds since the first flight, whatever the
    // flight's length. The next 2.5 seconds bring it to 300.5, just past the interval.
    app().advance(300 - sleigh.flightSeconds - 3);
    EXPECT_FALSE(sleigh.isFlying()) << "not before the interval";
    app().advance(2.5f);
    EXPECT_TRUE(sleigh.isFlying());
    EXPECT_GT(event.sleighAnimationInterval, 299);
}

TEST_F(HomeEvents, TheLimitedTimeDisplayDrawsOnePlayerOnceAndCountsWhatRemains) {
    // Names no players, so the display draws from its own list. The end is 1 h 59 min 30 s away,
    // the case in which the minutes are held at 59.
    publish("limited", {{"display", "LimitedTimeEvent"},
                        {"title", "48 hours"},
                        {"description", ""},
                        {"end", stamp("2030-06-01T13:59:30Z")}});
    ASSERT_TRUE(showsWithin(3, [this] { return display<LimitedTimeEvent>() != nullptr; }));
    app().advance(1.5f);
    LimitedTimeEvent& limited = *display<LimitedTimeEvent>();
    ASSERT_NE(limited.currentCharacter.get(), nullptr);
    const std::string shown = limited.currentCharacter->name();
    EXPECT_NE(std::find(limited.players.begin(), limited.players.end(), shown), limited.players.end());
    EXPECT_EQ(limited.remainTimeText->text, "01:59 remain");
    EXPECT_TRUE(limited.title->gameObject().activeSelf());
    EXPECT_FALSE(limited.description->gameObject().activeSelf()) << "an empty text hides its label";
    // Several of the regular checks pass in this time. If one of them drew again, there would be a
    // second figure or another name.
    app().advance(3);
    EXPECT_EQ(limited.characterRoot->children().size(), 1u) << "the checks keep the player drawn";
    EXPECT_EQ(limited.currentCharacter->name(), shown);
}

TEST_F(HomeEvents, TheSleighDucksTheMusicAndGivesItBackWhenItGoesMidFlight) {
    AudioManager& audio = *AudioManager::Instance;
    // Set before the sleigh appears, so both the lowered and the restored volume can be worked
    // out: half of 0.8 is 0.4.
    app().preferences().setFloat(PlayerPrefConstants::MUSIC_VOLUME, 0.8f);
    publish("sleigh", {{"display", "SantaSleighFliesEvent"}, {"end", stamp("2030-06-01T12:10:00Z")}});
    ASSERT_TRUE(showsWithin(3, [this] { return display<SantaSleighFliesEvent>() != nullptr; }));
    // Long enough for the music to fade down, but still within the flight.
    app().advance(1.2f);
    ASSERT_TRUE(display<SantaSleighFliesEvent>()->sleighAnimation->isFlying());
    EXPECT_NEAR(audio.musicVolume(), 0.4f, 0.01f);

    // The event ends while the sleigh is in the air, so the volume has to come back through the
    // removal of the display and not through the end of a flight.
    now = at("2030-06-01T12:10:01Z");
    ASSERT_TRUE(showsWithin(1.1f, [this] { return app().find<Sleigh>() == nullptr; }))
        << "gone with its event";
    // The music fades back over time and is therefore not checked at once.
    app().advance(1.2f);
    EXPECT_NEAR(audio.musicVolume(), 0.8f, 0.01f);
}

namespace {

// The app with its cloud database the stand-in's, on a loopback port of this process.
struct HomeEventsOnTheDevstack : ::testing::Test {
    std::filesystem::path dir = tromo::testing::makeCloudTempDir("tromo-events-devstack");
    devstack::DocumentDatabaseModule docdb;
    // Declared after the module and the directory, both of which it is given.
    tromo::testing::DevstackTestServer server{{&docdb}, dir};
    std::unique_ptr<tromo::testing::TestApp> app;
    std::unique_ptr<tromo::testing::LoopbackHttpClient> http;
    Subscription installed;

    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        tromo::testing::TestApp::Options options;
        // The app is created without launching, so that the default cloud app can be installed
        // first and is the one found at launch.
        options.launch = false;
        app = std::make_unique<tromo::testing::TestApp>(options);
        http = std::make_unique<tromo::testing::LoopbackHttpClient>();
        CloudOptions cloud;
        cloud.projectId = server.settings().at("cloudDbProjectId");
        cloud.endpoint = server.settings().at("cloudDbEndpoint");
        // A short interval between the looks for changes keeps the wait for a new event brief.
        cloud.listenIntervalSeconds = 1;
        installed = CloudApp::installDefault(CloudApp::create(cloud, http.get()));
        app->host().launch();
        ASSERT_TRUE(app->reachHomeOrLogin());
    }
    void TearDown() override {
        // The cloud app was given the plain address of the HTTP client, so the client is released
        // last, after the installation and the app that use it.
        installed.reset();
        app.reset();
        http.reset();
        std::filesystem::remove_all(dir);
    }
};

} // namespace

TEST_F(HomeEventsOnTheDevstack, AnEventWrittenWhileTheAppRunsJoinsTheListWithoutARestart) {
    // The list is filled over HTTP some time after launch, so both the manager and its first
    // events are waited for.
    ASSERT_TRUE(app->runUntil(
        [] { return EventManager::instance && !EventManager::instance->allEvents.empty(); }, 20));
    const auto& seeded = EventManager::instance->allEvents;
    EXPECT_EQ(seeded.front()->Id, "winter-sleigh") << "latest start first";
    EXPECT_EQ(EventManager::instance->getAvailableEventsByType("AR").size(), 1u);

    // Written straight into the server's database and not through the app, which can learn of it
    // only by listening.
    docdb.setDocument("Events", "flash-final",
                      CloudMap{{"type", CloudValue::string("Home Menu")},
                               {"display", CloudValue::string("PlayerGroupEvent")},
                               {"start", CloudValue::timestamp(at("2099-01-01T00:00:00Z"))}});
    ASSERT_TRUE(app->runUntil(
        [] {
            // Starting in 2099, the new event sorts before the seeded ones, so a look at the front
            // is enough. The list also holds events that are not yet available.
            const auto& events = EventManager::instance->allEvents;
            return !events.empty() && events.front()->Id == "flash-final";
        },
        20));
    EXPECT_FALSE(EventManager::instance->allEvents.front()->isAvailable()) << "it starts in 2099";
}
