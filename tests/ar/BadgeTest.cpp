/*
 * Drives targets by calling their tracking handlers and checks how a target's badge manager turns
 * the user's tiles into a level question, a current tile and the badges around the figure.
 * openView takes the tiles as JSON; a found target with several levels can open a popup, and the
 * answer narrows the manager's tile list, whose first entry becomes the current tile until another
 * is chosen. The popups share one list, so a second question waits until the first is answered.
 * The later tests cover the ring of slots, changing tiles through the list popup and the gold
 * outfit.
 */
#include "ar/ARTTNButton.h"
#include "data/PreferenceAccessors.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Text.h"
#include "roster_ui/TTNListPopup.h"
#include "tests/ar/ARSceneFixture.h"

namespace tromo::testing {
namespace {

using namespace targets;
using platform::Vector3;

const std::string MARCUS_BASIC_SKU = "Marcus-Vale_2024-25_S2_BASIC";
const std::string MARCUS_ALL_STAR_SKU = "Marcus-Vale_2024-25_S2_ALL-STAR";
const std::string AVERY_SKU = "Avery-Brooks_2023-24_S1_ALL-STAR";

nlohmann::json mod(const std::string& type) {
    return {{"_id", 1}, {"Name", type}, {"Type", type}};
}

// Marcus Vale's printed face stands for BASIC and ALL-STAR; the user holds one BASIC and two ALL-STAR tiles.
nlohmann::json marcusTiles() {
    return nlohmann::json::array({rosterTile("M1", MARCUS_BASIC_SKU, "BASIC"),
                                  rosterTile("M2", MARCUS_ALL_STAR_SKU, "ALL-STAR"),
                                  rosterTile("M3", MARCUS_ALL_STAR_SKU, "ALL-STAR")});
}

// Keeps the order of the list, so the comparisons below check which tile comes first as well as
// which are present. Each pointer is dereferenced, so the list must hold no nulls.
std::vector<std::string> ids(const std::vector<const Tile*>& tiles) {
    std::vector<std::string> found;
    for (const Tile* t : tiles)
        found.push_back(t->_id);
    return found;
}

TEST_F(ARRun, TheLevelQuestionOffersEveryLevelAscendingAndLimitsTheTiles) {
    openView(marcusTiles());
    item(MARCUS).OnTrackingFound();
    ARTargetTiersPopup* popup = shownLevelPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(levelsOffered(*popup), (std::vector<LEVEL>{LEVEL::BASIC, LEVEL::ALL_STAR}));
    EXPECT_EQ(popup->titleTMP->text, "Marcus Vale");
    // No figure until the user answers.
    app->step(5);
    EXPECT_EQ(item(MARCUS).baseUnit.get(), nullptr);
    BadgeManager& badges = *item(MARCUS).badgeManager;
    EXPECT_EQ(badges.levels(), (std::vector<LEVEL>{LEVEL::BASIC, LEVEL::ALL_STAR}));
    // While the question is open the list still holds tiles of both levels; the pick below cuts it
    // to M2 and M3.
    EXPECT_EQ(ids(badges.tileInfos()), (std::vector<std::string>{"M1", "M2", "M3"}));

    pick(*popup, LEVEL::ALL_STAR);
    ASSERT_TRUE(app->runUntil([&] { return item(MARCUS).isContactReady(); }, 5));
    EXPECT_EQ(item(MARCUS).selectedLevel, LEVEL::ALL_STAR);
    EXPECT_EQ(ids(badges.tileInfos()), (std::vector<std::string>{"M2", "M3"}));
    EXPECT_EQ(item(MARCUS).currentTile()->_id, "M2");
    // Two tiles of that level: the tile-choice button shows their number.
    ASSERT_TRUE(badges.TTNButtonObject);
    EXPECT_TRUE(badges.TTNButtonObject->activeSelf());
    auto* count = badges.TTNButtonObject->GetComponentInChildren<ARTTNButton>(true);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->numberLabel->text, "2");
}

TEST_F(ARRun, APrintedLevelWithOneTileGetsNoTileChoiceButton) {
    openView(marcusTiles());
    ASSERT_TRUE(show(MARCUS, {0, 0, 0})); // picks the printed BASIC
    EXPECT_EQ(ids(item(MARCUS).badgeManager->tileInfos()), std::vector<std::string>{"M1"});
    // The button object is absent altogether, not just inactive: with one tile there is nothing to
    // choose between.
    EXPECT_FALSE(item(MARCUS).badgeManager->TTNButtonObject);
}

TEST_F(ARRun, ASecondLevelQuestionWaitsBehindTheFirst) {
    // Avery gets a second level so that she asks as well. The roster here holds no Avery tile, yet
    // ALL-STAR and MVP are offered at the end, so the levels come from the target and not from the
    // tiles owned.
    openView(marcusTiles(), false, [](platform::GameObject& root) {
        root.Find(AVERY)->GetComponent<ImageTargetItem>()->otherLevels = {LEVEL::MVP};
    });
    item(MARCUS).OnTrackingFound();
    ARTargetTiersPopup* first = shownLevelPopup();
    ASSERT_NE(first, nullptr);
    item(AVERY).OnTrackingFound();
    ASSERT_TRUE(app->runUntil([] { return ARTargetTiersPopup::instances().size() == 2; }, 1));
    ARTargetTiersPopup* second = ARTargetTiersPopup::instances()[1].get();
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_FALSE(second->gameObject().activeSelf());
    // Found again while its question is open, a target does not ask twice.
    item(MARCUS).OnTrackingLost();
    item(MARCUS).OnTrackingFound();
    app->step(3);
    EXPECT_EQ(ARTargetTiersPopup::instances().size(), 2u);
    // Answering removes the first popup from the shared list, which drops from two to one, and
    // brings up the waiting one. The pointer to the second was fetched before that and stays
    // valid, since only the first is closed.
    pick(*first, LEVEL::BASIC);
    ASSERT_EQ(ARTargetTiersPopup::instances().size(), 1u);
    EXPECT_TRUE(second->gameObject().activeSelf());
    EXPECT_EQ(levelsOffered(*second), (std::vector<LEVEL>{LEVEL::ALL_STAR, LEVEL::MVP}));
    EXPECT_EQ(second->titleTMP->text, "Avery Brooks");
}

struct RefindCase {
    float lostFor;
    bool asksAgain;
};
// GoogleTest finds this by its name and argument types and uses it to print the case in its
// output.
void PrintTo(const RefindCase& c, std::ostream* os) {
    *os << "lost for " << c.lostFor << " s";
}

class LevelRefind : public ARRun, public ::testing::WithParamInterface<RefindCase> {};

TEST_P(LevelRefind, IsAskedAgainOnlyAfterTenSecondsLost) {
    openView(marcusTiles());
    item(MARCUS).OnTrackingFound();
    ARTargetTiersPopup* popup = shownLevelPopup();
    ASSERT_NE(popup, nullptr);
    pick(*popup, LEVEL::ALL_STAR);
    ASSERT_TRUE(app->runUntil([&] { return item(MARCUS).isContactReady(); }, 5));
    item(MARCUS).OnTrackingLost();
    app->advance(GetParam().lostFor);
    item(MARCUS).OnTrackingFound();
    EXPECT_EQ(shownLevelPopup() != nullptr, GetParam().asksAgain);
    if (!GetParam().asksAgain) {
        // Found again soon, the tile shows its printed level, not the level chosen before.
        ASSERT_TRUE(app->runUntil([&] { return item(MARCUS).isContactReady(); }, 5));
        EXPECT_EQ(item(MARCUS).selectedLevel, LEVEL::BASIC);
    }
}

// 9.5 and 10.5 lie on either side of the ten-second limit, and 3 is well inside it.
INSTANTIATE_TEST_SUITE_P(Badges, LevelRefind,
                         ::testing::Values(RefindCase{3.0f, false}, RefindCase{9.5f, false},
                                           RefindCase{10.5f, true}));

TEST_F(ARRun, TheRingHasTwelveSlotsAroundTheFigure) {
    openView();
    BadgeManager& badges = *item(AVERY).badgeManager;
    ASSERT_EQ(badges.badgeObjects.size(), 12u);
    EXPECT_EQ(badges.badgeObjects[0]->name(), "badge position 1");
    EXPECT_EQ(badges.badgeObjects[11]->name(), "badge position 12");
    // Slot 0 lies straight ahead at the longer radius; slot 3 to the side at the shorter one.
    const Vector3 first = badges.badgeObjects[0]->transform().localPosition;
    EXPECT_NEAR(first.x, 0, 1e-5f);
    EXPECT_NEAR(first.z, -1.35f, 1e-5f);
    // Slot 3 of twelve is a quarter turn from slot 0, 3 x 30 = 90 degrees, which moves the offset
    // from the z axis to the x axis.
    const Vector3 fourth = badges.badgeObjects[3]->transform().localPosition;
    EXPECT_NEAR(fourth.x, -1.2f, 1e-5f);
    EXPECT_NEAR(fourth.z, 0, 1e-5f);
    EXPECT_EQ(badges.getBadgeTrans(BADGE::BAGE_TYPE::MINT), &badges.badgeObjects[1]->transform());
    EXPECT_EQ(BadgeManager::postIndex(BADGE::BAGE_TYPE::VIDEO), 11);
}

TEST_F(ARRun, FirstMintAndMvpBadgesShowAndHideWithTheChosenTile) {
    // Both tiles have the same SKU and level and differ in their mods, so the badges going away
    // below can be put down to the switch from A1 to A2.
    openView(nlohmann::json::array(
        {rosterTile("A1", AVERY_SKU, "ALL-STAR", nlohmann::json::array({mod("First Mint"), mod("MVP")})),
         rosterTile("A2", AVERY_SKU, "ALL-STAR")}));
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    BadgeManager& badges = *item(AVERY).badgeManager;
    ASSERT_TRUE(badges.firstMintBadge);
    ASSERT_TRUE(badges.MVPModObject);
    EXPECT_TRUE(badges.firstMintBadge->activeSelf());
    EXPECT_TRUE(badges.MVPModObject->activeSelf());
    EXPECT_EQ(badges.firstMintBadge->parent(), badges.badgeObjects[1].get());
    EXPECT_EQ(badges.MVPModObject->parent(), badges.badgeObjects[4].get());

    badges.onChangeBarcodeClicked();
    ASSERT_TRUE(app->runUntil([] { return TTNListPopup::instance.get() != nullptr; }, 2));
    TTNListPopup& list = *TTNListPopup::instance;
    ASSERT_NE(list.currentTile, nullptr);
    EXPECT_EQ(list.currentTile->_id, "A1");
    // Points at the manager's own second entry, A2, rather than at a copy made by the test.
    Tile& other = badges._allTileInfos[1];
    list.selectedTile = &other;
    list.onSelectBtnClicked();
    app->step(2);
    EXPECT_EQ(item(AVERY).currentTile()->_id, "A2");
    EXPECT_FALSE(badges.firstMintBadge->activeSelf());
    EXPECT_FALSE(badges.MVPModObject->activeSelf());
    // The choice is stored under the SKU, with the tile's id as the value.
    EXPECT_EQ(app->preferences().getString(AVERY_SKU), "A2");
}

TEST_F(ARRun, AFindTheGoldTileComesUpGoldAndTheGoldButtonTakesItOff) {
    const auto tiles = nlohmann::json::array(
        {rosterTile("A1", AVERY_SKU, "ALL-STAR", nlohmann::json::array({mod("FindTheGold")}))});
    openView(tiles);
    Tile gold;
    ASSERT_TRUE(fromJson(tiles[0], gold));
    // Saved before the figure is shown, so it comes up gold at once. The local tile is parsed from
    // the same JSON as the roster's, so the saved outfit has to be matched by the tile's data, not
    // its address.
    Utils::saveFindTheGoldOutfit(&gold, true);
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    BadgeManager& badges = *item(AVERY).badgeManager;
    EXPECT_TRUE(figure(AVERY).isGold);
    ASSERT_TRUE(badges.changeGoldButtonObject);
    EXPECT_TRUE(badges.changeGoldButtonObject->activeSelf());
    badges.onChangeGoldBtnClicked();
    EXPECT_FALSE(figure(AVERY).isGold);
    EXPECT_FALSE(Utils::isFindTheGoldModOutfit(&gold));
}

} // namespace
} // namespace tromo::testing
