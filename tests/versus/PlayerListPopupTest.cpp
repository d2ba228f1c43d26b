/*
 * Exercises the tile chooser of the AR room: the rows it makes of a roster, the tile it
 * preselects, and what selecting or closing does to the room. The fixture puts a roster into the
 * shared manager, opens the popup and records the tiles its callback reports; the tests then work
 * toggles and buttons and read the popup, the room tile and the log. The room tile and the
 * tutorial live in the shared game-play manager, so a test that needs them at opening sets them
 * before show. A test that shows a second popup first closes the old one and steps the app.
 */
#include "versus/PlayerListPopup.h"

#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "roster_api/RosterManager.h"
#include "tests/app/ShellFixture.h"
#include "versus/GamePlayManager.h"
#include "versus/PlayerListItem.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

// The id tells apart two tiles with the same player and level, which is why the tests compare _id
// and not the names.
Tile tile(std::string id, std::string player, std::string level, bool demo = false) {
    Tile t;
    t._id = std::move(id);
    t.Player = std::move(player);
    t.Level = std::move(level);
    t.isDemoRoster = demo;
    return t;
}

// The AR room's tile chooser over a roster set by the test.
struct PlayerList : ShellFixture {
    // Grows by one with each report from the popup, so an empty list proves that no choice was
    // announced.
    std::vector<Tile> chosen;

    void show(std::vector<Tile> tiles) {
        // The test's own demo tiles stand in for the configured ones.
        RosterManager::instance->DemoTiles.reset();
        Roster roster;
        roster.Tiles = std::move(tiles);
        // The popup is given no tiles of its own, so the roster has to be in the manager before
        // the popup is created.
        RosterManager::instance->setRosterResult(roster);
        // The handler is attached in the creation callback, before the test itself can touch the
        // popup.
        PlayerListPopup::Create([this](PlayerListPopup& popup) {
            popup.OnTileSelected = [this](const Tile& t) { chosen.push_back(t); };
        });
        ASSERT_TRUE(app->runUntil([] { return PlayerListPopup::instance.alive(); }, 5));
        // One more frame lets the popup settle before its rows and its preselection are read.
        app->step();
    }
    PlayerListPopup& popup() const { return *PlayerListPopup::instance; }
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (const auto& item : popup().items)
            shown.push_back(item->playerNameLabel->text + " " + item->playerLevelLabel->text);
        return shown;
    }
    bool selectUsable() const { return popup().SelectBtn->interactable; }
    GamePlayManager& gamePlay() const { return *GamePlayManager::instance; }
};

TEST_F(PlayerList, OneRowPerPlayerAndLevelInRosterOrder) {
    // Tiles 1 and 3 share player and level and fold into one row at the place of the first; tile 4
    // differs in level alone and keeps its own. Four tiles give three rows.
    show({tile("1", "Zion Hart", "MVP"), tile("2", "Amari Wells", "BASIC"), tile("3", "Zion Hart", "MVP"),
          tile("4", "Zion Hart", "ROOKIE")});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Zion Hart MVP", "Amari Wells BASIC", "Zion Hart ROOKIE"}));
    EXPECT_FALSE(selectUsable()) << "nothing is chosen yet";
    EXPECT_FALSE(popup().selectedTile);
}

TEST_F(PlayerList, ADemoTileStandsReadyAndSelectingItMakesItTheRoomTile) {
    show({tile("d1", "Demo One", "DEMO TESSELON", true), tile("d2", "Demo Two", "DEMO TESSELON", true),
          tile("5", "Zion Hart", "MVP")});
    ASSERT_TRUE(popup().selectedTile);
    EXPECT_EQ(popup().selectedTile->_id, "d2") << "the last demo tile listed";
    // The tile d2 is the row at index 1. Its toggle, its background and the select button must all
    // agree with the popup's selectedTile.
    EXPECT_TRUE(popup().items[1]->toggle()->isOn);
    EXPECT_TRUE(popup().items[1]->backgroundObj->activeSelf());
    EXPECT_FALSE(popup().items[0]->backgroundObj->activeSelf());
    EXPECT_TRUE(selectUsable());

    // Switching the chosen row off leaves nothing to select; another row chooses its tile.
    popup().items[1]->toggle()->setIsOn(false);
    EXPECT_FALSE(selectUsable());
    popup().items[2]->toggle()->setIsOn(true);
    EXPECT_EQ(popup().selectedTile->_id, "5");
    // The expected colours are read from the rows themselves, so the test fixes which state a row
    // is in and not how it looks.
    EXPECT_EQ(popup().items[2]->playerNameLabel->color, popup().items[2]->selectColor);
    EXPECT_EQ(popup().items[1]->playerNameLabel->color, popup().items[1]->notSelectColor);

    // One click has two results to check: the callback reports tile 5 and the room takes it over.
    ASSERT_TRUE(app->click("PlayerListPopup/Panel/SelectButton"));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]._id, "5");
    ASSERT_TRUE(gamePlay().AR_Room_Tile);
    EXPECT_EQ(gamePlay().AR_Room_Tile->_id, "5");
    // The popup goes away with the next step, so the instance is tested only after it.
    app->step();
    EXPECT_FALSE(PlayerListPopup::instance) << "selecting closes the chooser";
}

TEST_F(PlayerList, SelectingTheTileAlreadyInTheRoomOnlyCloses) {
    // Set before show, because the preselection depends on it: the room's tile wins over the demo
    // tile, which would otherwise be the one chosen.
    gamePlay().AR_Room_Tile = tile("7", "Amari Wells", "BASIC");
    show({tile("d1", "Demo One", "DEMO TESSELON", true), tile("7", "Amari Wells", "BASIC")});
    ASSERT_TRUE(popup().selectedTile);
    EXPECT_EQ(popup().selectedTile->_id, "7") << "the room's own tile is preselected";
    // Calls the handler without going through the button. The tile is the room's own, so there is
    // nothing to report and only the closing is left.
    popup().onSelectBtnClicked();
    app->step();
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(PlayerListPopup::instance);
}

TEST_F(PlayerList, CloseIsIgnoredDuringTheTutorialAndWithoutARoomTileGoesHome) {
    show({});
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(selectUsable());

    GameObject& tutorial = GameObject::Create("tutorial");
    // A bare object in this slot is enough to count as a running tutorial.
    gamePlay().AR_TutorialManager = &tutorial;
    popup().close();
    app->step();
    EXPECT_TRUE(PlayerListPopup::instance) << "the tutorial keeps the chooser up";

    // Emptying the slot lifts the block. The same call now finds no tile in the room and asks for
    // the login scene.
    gamePlay().AR_TutorialManager = nullptr;
    popup().close();
    EXPECT_TRUE(app->logged("loadScene Login")) << "with nobody for the room, home is the way out";
}

TEST_F(PlayerList, InLandscapeThePanelTurnsAndTheCanvasMatchesTheWidth) {
    // Set before show, so that the popup is built for this orientation.
    Utils::setARLandscape(true);
    show({tile("1", "Zion Hart", "MVP")});
    EXPECT_NEAR(popup().container->localEulerAngles().z, 90.0f, 0.01f);
    auto* scaler = popup().gameObject().GetComponent<CanvasScaler>();
    ASSERT_TRUE(scaler);
    // A match of 0 scales the canvas by width alone and a match of 1, expected in portrait below,
    // by height alone.
    EXPECT_EQ(scaler->referenceResolution, (Vector2{1920, 1080}));
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.0f);
    // The old popup has to be gone before the next show, whose wait would otherwise be met at once
    // by the instance still alive.
    popup().Close();
    app->step();

    Utils::setARLandscape(false);
    show({tile("1", "Zion Hart", "MVP")});
    EXPECT_NEAR(popup().container->localEulerAngles().z, 0.0f, 0.01f);
    EXPECT_EQ(popup().gameObject().GetComponent<CanvasScaler>()->matchWidthOrHeight, 1.0f);
}

TEST_F(PlayerList, TheTutorialIsLedThroughTheChoiceAndEndsForGood) {
    gamePlay().InitARTutorialIfAvailable();
    ASSERT_TRUE(gamePlay().IsARTutorialAvailable()) << "due on a fresh install, in portrait";
    GameObject* first = gamePlay().AR_TutorialManager.get();
    // Comparing the object's address catches a second start that quietly replaces the running
    // tutorial.
    gamePlay().InitARTutorialIfAvailable();
    EXPECT_EQ(gamePlay().AR_TutorialManager.get(), first) << "one tutorial at a time";

    show({tile("1", "Zion Hart", "MVP")});
    // Opening the chooser is what brings the tutorial to this state; the test does not set it.
    EXPECT_TRUE(gamePlay().isARTutorialState(ARTutorialState::TA_SELECT_TILE));
    popup().items[0]->toggle()->setIsOn(true);
    popup().onSelectBtnClicked();
    EXPECT_TRUE(gamePlay().isARTutorialState(ARTutorialState::NONE)) << "a new choice";
    app->step();
    // The room now holds tile 1, so the new popup preselects it and no toggle has to be switched.
    // That is what makes this selection a repeat.
    show({tile("1", "Zion Hart", "MVP")});
    popup().onSelectBtnClicked();
    EXPECT_TRUE(gamePlay().isARTutorialState(ARTutorialState::TA_BACK))
        << "the same tile again is no new choice";

    // Ending is recorded in the preferences as well as in the running tutorial, which is why the
    // later start has no effect.
    gamePlay().SetTutorialStateIfPossible(ARTutorialState::DONE);
    EXPECT_FALSE(gamePlay().IsARTutorialAvailable());
    EXPECT_FALSE(Utils::ARTutorial()) << "recorded as done";
    gamePlay().InitARTutorialIfAvailable();
    EXPECT_FALSE(gamePlay().IsARTutorialAvailable()) << "it never starts again";
}

} // namespace
