/*
 * Drives the AR view with scripted tiles, cloud documents and a fake tutorial, and checks what it
 * tracks, what it reads and what its buttons do. The cloud documents or the failure are set before
 * openView(), because the view reads them while opening. A tutorial or a scene manager is attached
 * by hand afterwards: the tutorial through the game-play manager's overlay pointer, the scene
 * manager with a handler that records the pushed tile. Tiles come and go through the items'
 * tracking callbacks or by being shown, and the results are read from the view's lists and from
 * the recorded push.
 */
#include "app/SceneMgr.h"
#include "assets/AssetManager.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "tests/ar/ARSceneFixture.h"
#include "versus/ARTutorialState.h"

namespace tromo::testing {
namespace {

using namespace targets;

// Both ownership tests give the user one tile with this SKU, so a shown AVERY counts as owned and
// a shown JALEN does not.
const std::string AVERY_SKU = "Avery-Brooks_2023-24_S1_ALL-STAR";

// The tutorial overlay as the game-play manager sees it.
class FakeTutorial : public platform::Component, public ARTutorialControl {
public:
    // Left public so that a test can put the tutorial at a step and read back the step the view
    // moved it to.
    ARTutorialState state = ARTutorialState::NONE;
    ARTutorialState State() const override { return state; }
    void State(ARTutorialState s) override { state = s; }
};

// Keeps the order of the view's list, so a single comparison checks membership, order and the
// absence of duplicates.
std::vector<std::string> tracked(const ARViewManager& view) {
    std::vector<std::string> names;
    for (const auto& t : view.trackingTargets)
        names.push_back(t->targetName());
    return names;
}

struct ViewRun : ARRun {
    // Needs an opened view, since the overlay is hung on the game-play manager. The step is set
    // before the overlay is handed over. The component belongs to the overlay object; the returned
    // pointer is for setting and reading the step.
    FakeTutorial* startTutorial(ARTutorialState state) {
        platform::GameObject& overlay = platform::GameObject::Create("ARTutorial");
        auto& tutorial = overlay.AddComponent<FakeTutorial>();
        tutorial.state = state;
        game->AR_TutorialManager = &overlay;
        return &tutorial;
    }
    // The outer optional stays empty until the room is opened; the inner one is empty when it was
    // opened without a tile. Test the outer one before reading the inner one.
    std::optional<std::optional<Tile>> roomOpenedWith;
    platform::Subscription roomOpened;
    SceneMgr* scenes = nullptr;
    // Call this before pressing the place-anywhere button: a push made before the handler is
    // subscribed would leave roomOpenedWith empty and look like no push at all.
    void addSceneMgr() {
        scenes = &platform::GameObject::Create("SceneMgr").AddComponent<SceneMgr>();
        roomOpened = scenes->OnPushTromoAnywhere.subscribe(
            [this](const std::optional<Tile>& tile) { roomOpenedWith = tile; });
    }
};

TEST_F(ViewRun, TracksTilesInTheOrderTheyWereFound) {
    openView();
    // Finding a tile at this step has to move the tutorial on to TROMO_ANYWHERE, which is checked
    // below.
    FakeTutorial* tutorial = startTutorial(ARTutorialState::TROMO_ART);
    item(ZION).OnTrackingFound();
    item(AVERY).OnTrackingFound();
    item(ZION).OnTrackingFound(); // found twice: listed once
    EXPECT_EQ(tracked(*view), (std::vector<std::string>{ZION, AVERY}));
    EXPECT_TRUE(view->isTracking(item(AVERY)));
    EXPECT_EQ(tutorial->state, ARTutorialState::TROMO_ANYWHERE);
    item(ZION).OnTrackingLost();
    EXPECT_EQ(tracked(*view), std::vector<std::string>{AVERY});
    EXPECT_FALSE(view->isTracking(item(ZION)));
    EXPECT_FALSE(item(ZION).rootObject->activeSelf());
    EXPECT_TRUE(item(AVERY).rootObject->activeSelf());
}

TEST_F(ViewRun, ReadsTheVersusPairingsNewestFirstAndTheAlleyOopDocumentOnly) {
    // All four pairings name Kenji Arata, so what getVersus() leaves out for him is decided by the
    // other fields: "off" is disabled and "later" starts in 2999.
    cloud->setDocument("versus", "old", nlohmann::json::parse(R"({"players": ["Kenji Arata", "Zion Hart"],
        "start": {"$timestamp": "2020-01-01T00:00:00Z"}})"));
    cloud->setDocument("versus", "new", nlohmann::json::parse(R"({"players": ["Kenji Arata", "Avery Brooks"],
        "start": {"$timestamp": "2024-01-01T00:00:00Z"}})"));
    cloud->setDocument("versus", "off",
                       nlohmann::json::parse(R"({"players": ["Kenji Arata"], "disabled": true})"));
    cloud->setDocument("versus", "later", nlohmann::json::parse(R"({"players": ["Kenji Arata"],
        "start": {"$timestamp": "2999-01-01T00:00:00Z"}})"));
    // The last pair has no Dunker. It must still be kept as the third entry, with an empty name,
    // rather than dropped or failing the whole document.
    cloud->setDocument("DUO", "Alley-oop", nlohmann::json::parse(R"({"Players": [
        {"Passer": "Jalen Pierce", "Dunker": "Rafael Moreno"}, {"Passer": "Avery Brooks", "Dunker": "Zion Hart"},
        {"Passer": "Kenji Arata"}]})"));
    cloud->setDocument("DUO", "Other",
                       nlohmann::json::parse(R"({"Players": [{"Passer": "A", "Dunker": "Zion Hart"}]})"));
    openView({}, true);
    ASSERT_TRUE(view->versusInfos);
    std::vector<std::string> order;
    for (const auto& v : *view->versusInfos)
        order.push_back(v.Id);
    EXPECT_EQ(order[0], "later");
    EXPECT_EQ(order[1], "new");
    EXPECT_EQ(order[2], "old");
    // versusInfos still holds the pairing that has not started, while getVersus() filters for the
    // player and the present time: "later" and "off" fall away, and "new" stays ahead of "old".
    std::vector<std::string> forKenji;
    for (const auto& v : view->getVersus(*item(KENJI).playerConfig))
        forKenji.push_back(v.Id);
    EXPECT_EQ(forKenji, (std::vector<std::string>{"new", "old"}));

    ASSERT_TRUE(view->duoAlleyOops);
    EXPECT_EQ(view->duoAlleyOops->size(), 3u);
    EXPECT_EQ((*view->duoAlleyOops)[2].Dunker, "");
    // Zion Hart is a Dunker in both DUO documents. Had "Other" been read too, two pairs would
    // match, so a size of one shows that the "Alley-oop" document alone counts.
    const auto zion = view->getDuosAlleyOopByPlayerConfig(&*item(ZION).playerConfig);
    ASSERT_TRUE(zion);
    ASSERT_EQ(zion->size(), 1u);
    EXPECT_EQ(zion->front().Passer, "Avery Brooks");
    EXPECT_FALSE(view->getDuosAlleyOopByPlayerConfig(nullptr));
}

TEST_F(ViewRun, AFailedReadGoesOnWithoutTheData) {
    cloud->failure = "unavailable";
    openView({}, true); // the read calls back, or the fixture would time out
    EXPECT_FALSE(view->versusInfos);
    EXPECT_FALSE(view->duoAlleyOops);
    EXPECT_FALSE(view->getDuosAlleyOopByPlayerConfig(&*item(ZION).playerConfig));
    // After a failed read the two lookups differ: the pairings come back as an empty list, the
    // alley-oops as no value at all.
    EXPECT_TRUE(view->getVersus(*item(ZION).playerConfig).empty());
}

TEST_F(ViewRun, PlaceAnywhereTakesTheFirstTrackedTileTheUserOwns) {
    openView(nlohmann::json::array({rosterTile("A1", AVERY_SKU, "ALL-STAR")}));
    addSceneMgr();
    // JALEN is found first but not owned, so the button has to pass over the head of the tracking
    // list and take AVERY, the second.
    ASSERT_TRUE(show(JALEN, {0, 0, 0}));
    ASSERT_TRUE(show(AVERY, {6, 0, 0}));
    // Gives the history something to lose, so that the empty history at the end shows that opening
    // the room clears it.
    scenes->history.push_back("Home");
    view->OnTromoAnywhereClicked();
    ASSERT_TRUE(roomOpenedWith);
    ASSERT_TRUE(*roomOpenedWith);
    EXPECT_EQ((*roomOpenedWith)->_id, "A1");
    EXPECT_TRUE(scenes->history.empty());
}

TEST_F(ViewRun, PlaceAnywhereWithoutAnOwnedTrackedTileOpensTheRoomWithNone) {
    openView(nlohmann::json::array({rosterTile("A1", AVERY_SKU, "ALL-STAR")}));
    addSceneMgr();
    ASSERT_TRUE(show(JALEN, {0, 0, 0}));
    view->OnTromoAnywhereClicked();
    ASSERT_TRUE(roomOpenedWith);
    EXPECT_FALSE(*roomOpenedWith);
}

TEST_F(ViewRun, DuringTheTutorialPlaceAnywhereActsOnlyAtItsStep) {
    openView();
    addSceneMgr();
    FakeTutorial* tutorial = startTutorial(ARTutorialState::TROMO_ART);
    // At another step the press is ignored completely: no room opens and the step stays as it was.
    view->OnTromoAnywhereClicked();
    EXPECT_FALSE(roomOpenedWith);
    EXPECT_EQ(tutorial->state, ARTutorialState::TROMO_ART);
    // At its own step the same press both ends the tutorial state and opens the room.
    tutorial->state = ARTutorialState::TROMO_ANYWHERE;
    view->OnTromoAnywhereClicked();
    EXPECT_EQ(tutorial->state, ARTutorialState::NONE);
    EXPECT_TRUE(roomOpenedWith);
}

TEST_F(ViewRun, TheBackButtonDoesNothingDuringTheTutorial) {
    openView();
    addSceneMgr();
    startTutorial(ARTutorialState::TROMO_ART);
    view->OnBackBtnClick();
    EXPECT_FALSE(app->logged("loadScene"));
    // With the overlay pointer gone the view sees no tutorial, and the same button now loads the
    // Login scene.
    game->AR_TutorialManager = nullptr;
    view->OnBackBtnClick();
    EXPECT_TRUE(app->logged("loadScene Login"));
}

// The parameter is the landscape preference: true expects the landscape layout, false the portrait
// one.
class ViewUi : public ViewRun, public ::testing::WithParamInterface<bool> {};

TEST_P(ViewUi, ShowsTheLayoutOfTheOrientationAndTurnsBackToPortraitWhenLeft) {
    openView();
    // InitUI() picks the layout from this preference, so it must be set first.
    Utils::setARLandscape(GetParam());
    platform::GameObject& landscape = platform::GameObject::Create("LandscapeUI", &view->gameObject());
    platform::GameObject& portrait = platform::GameObject::Create("PortraitUI", &view->gameObject());
    view->LandscapeUI = &landscape;
    view->PortraitUI = &portrait;
    view->InitUI();
    EXPECT_EQ(landscape.activeSelf(), GetParam());
    EXPECT_EQ(portrait.activeSelf(), !GetParam());
    // Turned to landscape in both runs; otherwise the portrait run could pass without the view
    // turning anything back.
    platform::Screen::setOrientation(platform::ScreenOrientation::LandscapeLeft);
    platform::Engine::current().Destroy(&view->gameObject());
    // A frame goes by so that the destruction has been carried out before the orientation is read.
    app->step();
    EXPECT_EQ(platform::Screen::orientation(), platform::ScreenOrientation::Portrait);
}

INSTANTIATE_TEST_SUITE_P(View, ViewUi, ::testing::Bool());

} // namespace
} // namespace tromo::testing
