/*
 * Drives the AR view's on-screen controls in an app that the tests step by hand: a button that
 * opens and shuts a group of sub-buttons, the tutorial overlay with its pages, and the content
 * templates that belong to the tiles. The tutorial tests reach the overlay through
 * GamePlayManager, so start() has to run before a state is set. The state then decides which page
 * object is active and how the overlay's canvas sorts against the others. Scale animations and the
 * overlay's removal take app time, so they are checked after a step or an advance, while colours
 * and pages are checked straight after the call.
 */
#include "app/Utils.h"
#include "ar/ARTutorial.h"
#include "ar/ARTutorialManager.h"
#include "ar/TromoARButton.h"
#include "data/PreferenceAccessors.h"
#include "platform/content/Assets.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/ar/ArFixture.h"
#include "versus/GamePlayManager.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

using ARControls = ArFixture;

TEST_F(ARControls, TheMenuButtonGrowsAndShrinksItsGroupInAFifthOfASecond) {
    GameObject& menu = GameObject::Create("Menu", nullptr, TransformKind::Rect);
    GameObject& group = GameObject::Create("Group", &menu, TransformKind::Rect);
    GameObject& label = GameObject::Create("Label", &menu, TransformKind::Rect);
    Text& text = label.AddComponent<Text>();
    Toggle& toggle = menu.AddComponent<Toggle>();
    TromoARButton& button = menu.AddComponent<TromoARButton>();
    button.arSubButtonsGroup = &group.transform();
    button.label = &text;
    button.selectColor = *Color::fromHex("#FF7A1A");
    button.notSelectColor = *Color::fromHex("#FFFFFF");
    // The group, label and colours are filled in after AddComponent, so the first step has to come
    // after them; from then on the group is expected at scale zero.
    app->step();
    EXPECT_EQ(group.transform().localScale, Vector3::zero()) << "the group starts closed";

    // The colour changes at once with the toggle, before any time passes, whereas the scale needs
    // the advances below.
    toggle.setIsOn(true);
    EXPECT_EQ(text.color, button.selectColor);
    app->advance(0.1f);
    const float halfway = group.transform().localScale.x;
    // A tenth of a second is half of the animation's fifth. The wide bounds ask just that the
    // group is neither shut nor fully open, so they don't tie the test to one easing curve.
    EXPECT_GT(halfway, 0.05f);
    EXPECT_LT(halfway, 0.95f);
    // Together with the first advance this makes 0.25 seconds, past the 0.2 of the animation, so
    // the scale can be compared exactly with one.
    app->advance(0.15f);
    EXPECT_EQ(group.transform().localScale, Vector3::one());

    // Closing goes through the button's own method instead of the toggle, and must give the same
    // colour change and animation in reverse.
    button.SetActive(false);
    EXPECT_EQ(text.color, button.notSelectColor);
    app->advance(0.25f);
    EXPECT_EQ(group.transform().localScale, Vector3::zero());
}

// The tutorial as the game-play manager makes it from its template.
struct Tutorial : ArFixture {
    // Sets the preferences first, because the manager is asked for the overlay right after.
    // Returns null if none was made, so callers assert on the result before using it.
    ARTutorialManager* start() {
        Utils::setARTutorial(true);
        Utils::setARLandscape(false);
        GamePlayManager& gamePlay = *GamePlayManager::instance;
        gamePlay.InitARTutorialIfAvailable();
        GameObject* made = gamePlay.AR_TutorialManager.get();
        return made ? made->GetComponent<ARTutorialManager>() : nullptr;
    }
    // Lists the active pages in the order of the manager's list. Comparing the result with a
    // one-name vector proves both that the right page shows and that no other does.
    static std::vector<std::string> shownPages(const ARTutorialManager& manager) {
        std::vector<std::string> shown;
        for (const Ref<ARTutorial>& page : manager.tutorials)
            if (page->gameObject().activeSelf())
                shown.push_back(page->gameObject().name());
        return shown;
    }
};

TEST_F(Tutorial, EachStateShowsItsOwnPageInFrontOfEveryCanvas) {
    ARTutorialManager* tutorial = start();
    ASSERT_TRUE(tutorial);
    EXPECT_TRUE(shownPages(*tutorial).empty()) << "nothing shows before the first step";
    ASSERT_EQ(tutorial->tutorials.size(), 5u);
    const std::vector<std::pair<ARTutorialState, std::string>> steps = {
        {ARTutorialState::TROMO_ART, "TromoArt"},
        {ARTutorialState::TROMO_ANYWHERE, "TromoAnywhere"},
        {ARTutorialState::TA_SELECT_TILE, "SelectTile"},
        {ARTutorialState::TA_PLACE, "Place"},
        {ARTutorialState::TA_BACK, "Back"}};
    for (const auto& [state, page] : steps) {
        // A popup opened meanwhile stands in front, until the next step brings the tutorial forward.
        instantiate("MessagePopup");
        app->step();
        GamePlayManager::instance->SetTutorialStateIfPossible(state);
        EXPECT_EQ(tutorial->State(), state);
        EXPECT_EQ(shownPages(*tutorial), std::vector<std::string>{page});
        EXPECT_GT(tutorial->canvas->sortingOrder, 0);
        EXPECT_EQ(tutorial->canvas->sortingOrder, Utils::MaxSortingOrderCanvas());
        // Equality with the highest order would also hold if another canvas shared it, so the
        // other canvases are checked to be strictly lower.
        for (Canvas* other : Canvas::all()) {
            if (other != tutorial->canvas.get()) {
                EXPECT_LT(other->sortingOrder, tutorial->canvas->sortingOrder) << other->gameObject().path();
            }
        }
    }
    // The order is noted before one more popup opens. NONE must hide the pages without raising the
    // canvas, so the popup stays in front and the noted order still holds.
    const int order = tutorial->canvas->sortingOrder;
    instantiate("MessagePopup");
    app->step();
    tutorial->State(ARTutorialState::NONE);
    EXPECT_TRUE(shownPages(*tutorial).empty());
    EXPECT_LT(tutorial->canvas->sortingOrder, Utils::MaxSortingOrderCanvas())
        << "NONE leaves the order alone";
    EXPECT_EQ(tutorial->canvas->sortingOrder, order);

    // DONE destroys the overlay, which leaves the raw pointer unusable; the Ref turns false
    // instead and can still be tested after the step.
    const Ref<ARTutorialManager> ref(tutorial);
    GamePlayManager::instance->SetTutorialStateIfPossible(ARTutorialState::DONE);
    app->step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(Utils::ARTutorial()) << "the tour is recorded as done";
}

TEST_F(Tutorial, TheOverlayIsBuiltFromTheCataloguedTemplateLoadedAtStartUp) {
    EXPECT_EQ(GamePlayManager::instance->ARTutorialManagerPrefab.key, "ARTutorialManager");
    EXPECT_TRUE(services().content->isKept("ARTutorialManager")) << "loaded once, before the AR view opens";
    ARTutorialManager* tutorial = start();
    ASSERT_TRUE(tutorial) << "the kept template builds at once";
    auto handle = services().content->load<PrefabAsset>("ARTutorialManager");
    ASSERT_TRUE(app->runUntil([&] { return handle.isDone(); }, 5));
    ASSERT_TRUE(handle.succeeded());
    EXPECT_EQ(tutorial->gameObject().name(), handle.result()->prefab.data.value("name", ""));
    // The expected count comes from the template's own data, so adding a page to the content needs
    // no change here. The index 2 is the place of the tutorial component in the template's list;
    // reordering the components there breaks this lookup.
    EXPECT_EQ(tutorial->tutorials.size(), handle.result()->prefab.data["components"][2]["tutorials"].size());
    handle.release();
}

} // namespace

namespace {

TEST_F(ARControls, EveryTemplateOfTheTilesBuildsWholeAndThePetsComeByTheirLabel) {
    const std::vector<std::string> keys = {"ARTargetTiersPopup",    "ARFirstMintBadge",   "ARMVPModBadge",
                                           "ARChangeUniformButton", "ARChangeGoldButton", "ARTTNButton",
                                           "ARVideoButtons",        "ARVideoSurface",     "ARAutograph",
                                           "ARRotatingGoldDust",    "ARTutorialManager"};
    // EXPECT rather than ASSERT lets the loop go on, so one run names all the templates that fail
    // to build.
    for (const std::string& key : keys)
        EXPECT_TRUE(instantiate(key)) << key;
    bool loaded = false;
    std::vector<std::string> pets;
    // The callback merely collects the keys; the pets are built after the whole label has loaded,
    // and the label is released once they have been built.
    auto label = services().content->loadByLabel<PrefabAsset>(
        "AR Christmas Pets", [&](const PrefabAsset& pet) { pets.push_back(pet.prefab.key); });
    label.operation().then([&](const auto&) { loaded = true; });
    ASSERT_TRUE(app->runUntil([&] { return loaded; }, 5));
    ASSERT_TRUE(label.succeeded()) << label.error().describe();
    EXPECT_EQ(pets.size(), 3u);
    for (const std::string& pet : pets)
        EXPECT_TRUE(instantiate(pet)) << pet;
    label.release();
    app->step();
    // Searching the log last covers the loading, the building and the first frame of these
    // objects. The match is on lower-case "error" anywhere in a line.
    for (const std::string& line : app->logLines())
        EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

} // namespace
