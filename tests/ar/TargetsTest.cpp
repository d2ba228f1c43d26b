/*
 * Checks which printed targets an AR view keeps when it opens, which tile and level a found target
 * shows, and how loaded figures are shared and released. Targets, hidden players and the single
 * tile are changed in openView's callback, so that the view already merges and filters with them
 * as it starts. Results are read from the controller's list, from the items themselves and from
 * the load handles.
 */
#include "platform/store/Preferences.h"
#include "tests/ar/ARSceneFixture.h"
#include "tests/roster_ui/SampleRoster.h"

namespace tromo::testing {
namespace {

using namespace targets;
using platform::Vector3;

const std::string AVERY_SKU = "Avery-Brooks_2023-24_S1_ALL-STAR";

// An empty reference is listed as "(gone)" instead of being followed, so a removed target shows up
// in the comparison and does not crash the test.
std::vector<std::string> names(const std::vector<platform::Ref<ImageTargetItem>>& items) {
    std::vector<std::string> found;
    for (const auto& i : items)
        found.push_back(i ? i->targetName() : "(gone)");
    return found;
}

TEST_F(ARRun, ASecondLevelOfAPrintedDesignIsMergedIntoIt) {
    openView();
    const ImageTargetItem& marcus = item(MARCUS);
    EXPECT_EQ(marcus.SKUList,
              (std::vector<std::string>{"Marcus-Vale_2024-25_S2_BASIC", "Marcus-Vale_2024-25_S2_ALL-STAR"}));
    EXPECT_EQ(marcus.otherLevels, std::vector<LEVEL>{LEVEL::ALL_STAR});
    // The merged target is gone from the controller's lookup and from the scene, so that the
    // design has one target left.
    EXPECT_EQ(controller->findTarget(MARCUS_ALL_STAR), nullptr);
    EXPECT_EQ(controller->gameObject().Find(MARCUS_ALL_STAR), nullptr);
}

TEST_F(ARRun, TheMergeKeepsTheLevelsDistinctWithoutThePrintedOne) {
    openView({}, false, [](platform::GameObject& root) {
        root.Find(MARCUS)->GetComponent<ImageTargetItem>()->otherLevels = {LEVEL::MVP};
        auto* second = root.Find(MARCUS_ALL_STAR)->GetComponent<ImageTargetItem>();
        second->otherLevels = {LEVEL::BASIC, LEVEL::MVP, LEVEL::CHAMPION};
        second->SKUList = {"Marcus-Vale_2024-25_S2_BASIC", "Marcus-Vale_2024-25_S2_MVP"};
    });
    // MVP was there first and ALL_STAR, the second target's own level, is added next. BASIC is the
    // printed level and MVP is a repeat, so both are left out, and CHAMPION comes last.
    EXPECT_EQ(item(MARCUS).otherLevels, (std::vector<LEVEL>{LEVEL::MVP, LEVEL::ALL_STAR, LEVEL::CHAMPION}));
    EXPECT_EQ(item(MARCUS).SKUList,
              (std::vector<std::string>{"Marcus-Vale_2024-25_S2_BASIC", "Marcus-Vale_2024-25_S2_MVP"}));
}

class DlcTarget : public ARRun, public ::testing::WithParamInterface<bool> {};

TEST_P(DlcTarget, IsShownOnlyToItsOwners) {
    const bool owned = GetParam();
    nlohmann::json tiles = nlohmann::json::array();
    if (owned)
        tiles.push_back(rosterTile("T9", "Isaiah-Grant_2024-25_S2_ALL-TIME-GREAT", "ALL-TIME-GREAT"));
    openView(tiles);
    const auto kept = names(controller->imageTargetItems);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), ISAIAH), owned ? 1 : 0);
    // Targets that need no tile are there either way, active and laid out for the tracker.
    EXPECT_EQ(kept.size(), owned ? 12u : 11u);
    for (const auto& i : controller->imageTargetItems)
        EXPECT_TRUE(i->gameObject().activeSelf()) << i->targetName();
    // This place is the same with and without the extra target.
    const Vector3 third = controller->imageTargetItems[2]->transform().position();
    EXPECT_FLOAT_EQ(third.x, 2.0f);
    EXPECT_FLOAT_EQ(third.z, 6.0f);
}

INSTANTIATE_TEST_SUITE_P(Targets, DlcTarget, ::testing::Bool());

TEST_F(ARRun, APlayerHiddenForTheUserIsNotShown) {
    openView({}, false, [this](platform::GameObject&) {
        // Hiding goes by the player's name and has to be in place before the view picks its
        // targets.
        roster->hiddenRosters.push_back(HiddenRosterInfo{"h1", "Noah Castellano"});
    });
    const auto kept = names(controller->imageTargetItems);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), NOAH), 0);
}

TEST_F(ARRun, TheSingleTileViewShowsOnlyThatTileAtTheOrigin) {
    const auto tiles =
        nlohmann::json::array({rosterTile("T1", AVERY_SKU, "ALL-STAR"),
                               rosterTile("T3", "Zion-Hart_2023-24_S1_LEGENDARY", "LEGENDARY")});
    openView(tiles, false, [this](platform::GameObject&) {
        // Only the id and level are filled in, so the target must be worked out from the roster.
        // T3 is its second tile, so simply taking the first would fail.
        Tile zion;
        zion._id = "T3";
        zion.Level = "LEGENDARY";
        game->SingleARTargetTile = zion;
    });
    ASSERT_EQ(controller->singleDisplayItem.get(), &item(ZION));
    EXPECT_TRUE(item(ZION).gameObject().activeSelf());
    EXPECT_FALSE(item(AVERY).gameObject().activeSelf());
    const Vector3 at = item(ZION).transform().position();
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.z, 0);
    // Reported directly, without show and its position, so that the tile stays where the view put
    // it.
    item(ZION).OnTrackingFound();
    ASSERT_TRUE(app->runUntil([&] { return item(ZION).baseUnit.get() != nullptr; }, 5));
    EXPECT_EQ(item(ZION).currentTile()->_id, "T3");
    EXPECT_EQ(item(ZION).selectedLevel, LEVEL::LEGENDARY);
}

// The tile id stored under the design's SKU, and the id of the tile that must be shown for it.
struct ChoiceCase {
    std::string stored;
    std::string shown;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << "stored \"" << c.stored << "\"";
}

class StoredTileChoice : public ARRun, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(StoredTileChoice, IsReadUnderTheFirstTilesSku) {
    // The sample user holds two copies of the Avery Brooks design.
    openView(nlohmann::json::parse(kPageRoster)["Tiles"]);
    // Written after openView and before show, so the choice has to be read when the target is
    // found and not when the view opens.
    if (!GetParam().stored.empty())
        app->preferences().setString(AVERY_SKU, GetParam().stored);
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    ASSERT_NE(item(AVERY).currentTile(), nullptr);
    EXPECT_EQ(item(AVERY).currentTile()->_id, GetParam().shown);
}

// A stored id that is one of the two copies is shown. T000000007 is not one of them, so it falls
// back to the first copy, as does the case with nothing stored.
INSTANTIATE_TEST_SUITE_P(Targets, StoredTileChoice,
                         ::testing::Values(ChoiceCase{"T000000002", "T000000002"},
                                           ChoiceCase{"T000000007", "T000000001"},
                                           ChoiceCase{"", "T000000001"}));

TEST_F(ARRun, ATargetWithoutAFigureShowsTheComingSoonTile) {
    openView({}, false, [](platform::GameObject& root) {
        root.Find(NOAH)->GetComponent<ImageTargetItem>()->playerName = "Nobody Known";
    });
    item(NOAH).OnTrackingFound();
    app->step(3);
    EXPECT_EQ(item(NOAH).baseUnit.get(), nullptr);
    ASSERT_NE(item(NOAH).comingSoon.get(), nullptr);
    EXPECT_EQ(item(NOAH).comingSoon->name(), NOAH + "_comingSoon");
    EXPECT_TRUE(app->logged(NOAH + " Coming Soon"));
    // Without a figure the target can take part in no contact, whichever type is asked for.
    EXPECT_FALSE(item(NOAH).canContact(CONTACT_TYPE::ANY));
    item(NOAH).OnTrackingLost();
    app->step(2);
    EXPECT_EQ(item(NOAH).comingSoon.get(), nullptr);
    // Losing the target removes the placeholder, but the root object stays and is merely inactive.
    EXPECT_FALSE(item(NOAH).rootObject->activeSelf());
}

// Opens the view with two shown targets of one player, so the test bodies start with a load that
// has two users.
class SharedLoads : public ARRun {
protected:
    void SetUp() override {
        // A second design of the same player, so that two targets ask for one figure.
        openView({}, false, [](platform::GameObject& root) {
            root.Find(NOAH)->GetComponent<ImageTargetItem>()->playerName = "Avery Brooks";
        });
        ASSERT_TRUE(show(AVERY, {0, 0, 0}));
        ASSERT_TRUE(show(NOAH, {5, 0, 0}));
    }
    // Looks the load up afresh on each call and gives null when there is none, which is how the
    // tests see a release.
    LoadPlayerOperationHandle* load() const {
        auto it = assets->loadPlayerHandlers().find("Avery Brooks");
        return it == assets->loadPlayerHandlers().end() ? nullptr : it->second.get();
    }
};

TEST_F(SharedLoads, TwoTargetsOfOnePlayerShareOneLoad) {
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(std::count(assets->loaderNames().begin(), assets->loaderNames().end(), "Avery Brooks"), 1);
    EXPECT_EQ(assets->getLoadPlayerOperationHandlesByObjectRef(item(AVERY).gameObject()).size(), 1u);
    EXPECT_EQ(assets->getLoadPlayerOperationHandlesByObjectRef(item(NOAH).gameObject()).front().get(),
              load());
}

TEST_F(SharedLoads, AreReleasedTenSecondsAfterBothTargetsAreLost) {
    item(AVERY).OnTrackingLost();
    app->advance(3);
    ASSERT_NE(load(), nullptr); // the other target still shows it
    item(NOAH).OnTrackingLost();
    // The ten seconds run from the second loss: the load is still there after 9.5 and gone after
    // 10.5. Counted from the first loss, it would already be gone here, at 3 + 9.5 = 12.5.
    app->advance(9.5f);
    EXPECT_NE(load(), nullptr);
    app->advance(1.0f);
    EXPECT_EQ(load(), nullptr);
    EXPECT_TRUE(assets->loaderNames().empty());
}

TEST_F(SharedLoads, AreReusedWhenATargetIsFoundAgainWithinTheTenSeconds) {
    LoadPlayerOperationHandle* first = load();
    item(AVERY).OnTrackingLost();
    item(NOAH).OnTrackingLost();
    app->advance(6);
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    EXPECT_EQ(load(), first);
    // At least 6 + 8 = 14 seconds have passed since the loss, so a release that was not called off
    // would have happened by now.
    app->advance(8);
    EXPECT_EQ(load(), first);
}

} // namespace
} // namespace tromo::testing
