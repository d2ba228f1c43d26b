// The mods screens: attaching an unassigned mod to a tile against the stand-in roster API, a refused
// attach, and the read-only list of a tile's mods.

#include "app/MessagePopup.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "registration/RegisterDigitalDropScannerPopup.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/ModsDetailsPopup.h"
#include "roster_ui/ModsDetailsPopupItem.h"
#include "roster_ui/RosterModsConfirmPanel.h"
#include "roster_ui/RosterModsFilterButton.h"
#include "roster_ui/RosterModsItem.h"
#include "roster_ui/RosterModsListPanel.h"
#include "roster_ui/RosterModsPopup.h"
#include "tests/roster_ui/CollectorFixture.h"

#include <nlohmann/json.hpp>

namespace tromo::testing {
namespace {

using namespace platform;

// These are object paths for clicking and reading text. kEntries is built from kList and so must
// stay below it, as globals in one source file are initialised in the order they are written.
const std::string kList = "RosterModsPopup/Panel/List/";
const std::string kEntries = kList + "Scroll/Viewport/Content/";
const std::string kConfirm = "RosterModsPopup/Panel/Confirm/";

// Gives null while no popup is open, so conditions that are polled can call it before the popup
// exists.
RosterModsListPanel* list() {
    RosterModsPopup* popup = RosterModsPopup::instance.get();
    return popup ? popup->listPanel.get() : nullptr;
}

// A missing panel and an empty list both give an empty vector. Waiting for a count of zero would
// therefore succeed at once, even with no popup, so wait for a positive count.
std::vector<RosterModsItem*> entries() {
    RosterModsListPanel* panel = list();
    return panel ? panel->entries() : std::vector<RosterModsItem*>{};
}

// False also covers a popup that is not open or a button that is not set, so a test expecting
// false should first know that the list is showing.
bool assignUsable() {
    RosterModsListPanel* panel = list();
    return panel && panel->assignButton && panel->assignButton->interactable;
}

bool selectable(const RosterModsItem& entry) {
    // An entry counts as selectable when its toggle is enabled and its check box is shown; either
    // one missing makes it fixed.
    const Toggle* toggle = entry.GetComponent<Toggle>();
    return toggle && toggle->enabled() && entry.checkBoxObject && entry.checkBoxObject->activeSelf();
}

// The vertical place of each object, top first: entries and separators stack down their column.
float topOf(const GameObject& object) {
    // Values fall going down the column: the first entry is at 0 and whatever lies below it is
    // negative. "Above" in the tests is therefore a greater value.
    return object.rectTransform()->anchoredPosition.y;
}

class ModsPopupTest : public CollectorFixture {
protected:
    // The seeded collector's tile that carries the "First Mint" mod.
    Tile tileWithMod() {
        for (const Tile& tile : RosterManager::instance->getRosterResult().Tiles) {
            // Mods is optional, so both an absent list and an empty one are passed over.
            if (tile.Mods && !tile.Mods->empty())
                return tile;
        }
        // An ASSERT macro cannot be used in a function that returns a value, so the failure is
        // recorded here and an empty tile is returned.
        ADD_FAILURE() << "the collector has no tile with a mod";
        return {};
    }
    // entryCount is the number of waiting mods plus the tile's own mods, because the popup lists
    // both.
    bool openFor(const Tile& tile, std::size_t entryCount) {
        RosterModsPopup::Create(tile);
        return app->runUntil([entryCount] { return entries().size() == entryCount; }, 3);
    }
    std::pair<std::string, std::string> message() {
        // On a timeout the caller gets two empty strings, which then fail its comparison and show
        // up in the test output.
        if (!app->runUntil([] { return MessagePopup::instanceObject.get() != nullptr; }, 10))
            return {};
        // One more step after the popup appears, before its texts are read.
        app->step();
        MessagePopup* popup = MessagePopup::instanceObject.get();
        return {popup->titleText->text, popup->messageText->text};
    }
    bool closeMessage() {
        // The click alone is not enough: the result is true once the popup's instance has gone as
        // well, so the next step does not meet the old message.
        return app->click("MessagePopup/Panel/CloseButton") &&
               app->runUntil([] { return !MessagePopup::instanceObject; }, 1);
    }
};

TEST_F(ModsPopupTest, AnUnassignedModIsChosenConfirmedAndAttachedByItsDatabaseId) {
    signInCollector();
    const Tile tile = tileWithMod();
    // Two entries are expected: the waiting "Autograph" and the tile's own "First Mint".
    ASSERT_TRUE(openFor(tile, 2));
    RosterModsPopup* popup = RosterModsPopup::instance.get();
    EXPECT_EQ(popup->titleTMP->text, "MODS for " + tile.Player + " " + tile.Level);
    EXPECT_EQ(popup->subTitleTMP->text, tile._id);

    // The waiting mod first and selectable, the tile's own after it, not selectable, one separator between.
    std::vector<RosterModsItem*> shown = entries();
    ASSERT_EQ(shown[0]->Name(), "Autograph");
    ASSERT_EQ(shown[1]->Name(), "First Mint");
    EXPECT_TRUE(selectable(*shown[0]));
    EXPECT_FALSE(selectable(*shown[1]));
    // Kept for the check of the request body further down, which must carry this number as text.
    const std::int64_t autographId = shown[0]->mod._id;
    EXPECT_EQ(shown[0]->Id(), std::to_string(autographId));
    ASSERT_EQ(list()->seps.size(), 1u);
    const GameObject& sep = *list()->seps[0];
    // The separator's value lies between those of the two entries, for example 0 for the first,
    // then a negative one for the separator and a lower one for the second.
    EXPECT_LT(topOf(sep), topOf(shown[0]->gameObject()));
    EXPECT_GT(topOf(sep), topOf(shown[1]->gameObject()));
    EXPECT_FALSE(assignUsable());

    // Selecting shows the selection and makes the assign button usable; deselecting undoes both.
    ASSERT_TRUE(app->click(kEntries + "Autograph"));
    ASSERT_TRUE(list()->selectedMod);
    EXPECT_EQ(list()->selectedMod->Name, "Autograph");
    EXPECT_TRUE(assignUsable());
    EXPECT_TRUE(shown[0]->backgroundObj->activeSelf());
    EXPECT_EQ(shown[0]->item->NameTMP->color, shown[0]->selectColor);
    ASSERT_TRUE(app->click(kEntries + "Autograph"));
    EXPECT_FALSE(list()->selectedMod);
    EXPECT_FALSE(assignUsable());
    EXPECT_FALSE(shown[0]->backgroundObj->activeSelf());
    EXPECT_EQ(shown[0]->item->NameTMP->color, shown[0]->notSelectColor);
    // The result of the click is left unchecked, because what matters is that nothing becomes
    // selected, whether or not the click lands.
    app->click(kEntries + "First Mint");
    EXPECT_FALSE(list()->selectedMod) << "a mod already on the tile cannot be chosen";

    // The confirmation asks, and back returns to the list with the choice kept.
    ASSERT_TRUE(app->click(kEntries + "Autograph"));
    ASSERT_TRUE(app->click(kList + "AssignButton"));
    EXPECT_EQ(popup->currentState(), RosterModsPopup::STATE::CONFIRM);
    EXPECT_FALSE(list()->gameObject().activeSelf());
    EXPECT_EQ(app->textAt(kConfirm + "Message"), "Are you sure you want to assign Autograph?");
    ASSERT_TRUE(app->click(kConfirm + "BackButton"));
    EXPECT_EQ(popup->currentState(), RosterModsPopup::STATE::SHOW_MODS);
    EXPECT_TRUE(list()->gameObject().activeSelf());
    EXPECT_FALSE(popup->confirmPanel->gameObject().activeSelf());

    // The entry is not clicked again, so this click works because going back left the choice in
    // place.
    ASSERT_TRUE(app->click(kList + "AssignButton"));
    ASSERT_TRUE(app->click(kConfirm + "ConfirmButton"));
    // The message shows the mod's name and printed code, then the tile's player, level and id.
    EXPECT_EQ(message(),
              std::make_pair(std::string("SUCCESS!"), "Autograph MODAUTOGRAPH has been assigned to " +
                                                          tile.Player + " " + tile.Level + " " + tile._id));
    // The last body sent to the endpoint is the attach. The success message has already been seen,
    // so there is at least one body and back() is valid.
    const auto sent = nlohmann::json::parse(bodiesSentTo("redeem").back());
    EXPECT_EQ(sent["Action"], "Assign");
    EXPECT_EQ(sent["TileId"], tile._id);
    EXPECT_EQ(sent["Mod"]["Name"], "Autograph");
    EXPECT_EQ(sent["Mod"]["ModID"], std::to_string(autographId)) << "the database id, not the printed code";

    // Closing the message closes the popup; the fetched roster has the mod on the tile.
    ASSERT_TRUE(closeMessage());
    EXPECT_TRUE(app->runUntil([] { return !RosterModsPopup::instance; }, 1));
    ASSERT_TRUE(settle());
    // The mod has moved from the waiting list to the tile, so the collector has none left to
    // assign.
    EXPECT_TRUE(RosterManager::UnassignedMods().empty());

    // With nothing left waiting, the tile's two mods show and neither can be chosen.
    Tile refreshed = tileWithMod();
    // Still two entries, but made up differently: before it was one waiting and one attached, now
    // it is none waiting and two attached.
    ASSERT_TRUE(openFor(refreshed, 2));
    for (RosterModsItem* entry : entries())
        EXPECT_FALSE(selectable(*entry)) << entry->Name();
    app->click(kEntries + "Autograph");
    EXPECT_FALSE(list()->selectedMod);
    EXPECT_FALSE(assignUsable());
}

TEST_F(ModsPopupTest, ARefusedAttachSaysWhyAndStaysOnTheConfirmation) {
    signInCollector();
    // A tile of another account: the roster API refuses to put the collector's mod on it.
    Tile foreign = tileWithMod();
    // The new tile belongs to "collector-2" at the API, while the local copy keeps the player and
    // level of the collector's own tile. The popup opens as usual and the refusal has to come from
    // the server.
    foreign._id = roster.giveTile("collector-2", foreign.getSKU());
    // With the tile's own mods emptied, the waiting "Autograph" is the one entry left, hence the
    // count of 1 below.
    foreign.Mods = std::vector<Mod>{};
    ASSERT_TRUE(openFor(foreign, 1));
    ASSERT_TRUE(app->click(kEntries + "Autograph"));
    ASSERT_TRUE(app->click(kList + "AssignButton"));
    ASSERT_TRUE(app->click(kConfirm + "ConfirmButton"));
    EXPECT_EQ(message(), std::make_pair(std::string("SORRY"), std::string("User does not own this tile")));
    ASSERT_TRUE(closeMessage());
    // A few steps give the popup the chance to close after the message, as it does after a
    // success, before the test checks that it stayed.
    app->step(3);
    ASSERT_TRUE(RosterModsPopup::instance);
    EXPECT_EQ(RosterModsPopup::instance->currentState(), RosterModsPopup::STATE::CONFIRM);
    // A refused attach leaves the mod waiting, so it can still be assigned to another tile.
    EXPECT_EQ(RosterManager::UnassignedMods().size(), 1u);
}

// Without an account: no waiting mods, so only the tile's own.
class ModsScreensTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on the
    // app having reached a usable scene.
    void SetUp() override { ASSERT_TRUE(app.reachHomeOrLogin()); }
    static Tile tileWith(std::vector<Mod> mods) {
        Tile tile;
        tile._id = "7100002000";
        tile.Player = "Avery Brooks";
        tile.Level = "ALL-STAR";
        tile.Mods = std::move(mods);
        return tile;
    }
    static Mod mod(std::string name, std::int64_t id, std::string code, std::string description = {}) {
        Mod m;
        m.Name = std::move(name);
        m._id = id;
        m.ModID = std::move(code);
        m.Description = std::move(description);
        return m;
    }
    TestApp app;
};

TEST_F(ModsScreensTest, TheModDetailsListTheTilesModsWithTheirCodesOrIds) {
    // The three mods cover the cases for the id label: a printed code is shown as it is, an empty
    // code with id 42 shows "42", and an empty code with id 0 shows nothing.
    ModsDetailsPopup::Create(tileWith({mod("First Mint", 7, "MODFIRSTMINT", "The first of its print run"),
                                       mod("MVP", 42, ""), mod("Speed Boost", 0, "")}));
    ASSERT_TRUE(app.runUntil(
        [] { return ModsDetailsPopup::instance && ModsDetailsPopup::instance->items.size() == 3; }, 3));
    ModsDetailsPopup& popup = *ModsDetailsPopup::instance;
    EXPECT_EQ(popup.titleTMP->text, "MODS assigned to Avery Brooks ALL-STAR");
    EXPECT_EQ(popup.subTitleTMP->text, "7100002000");
    const std::string content = "ModsDetailsPopup/Panel/Scroll/Viewport/Content/";
    EXPECT_EQ(app.textAt(content + "First Mint/Id"), "MODFIRSTMINT");
    EXPECT_EQ(app.textAt(content + "First Mint/Desc"), "The first of its print run");
    EXPECT_EQ(app.textAt(content + "MVP/Id"), "42") << "no printed code: the database id";
    EXPECT_EQ(app.textAt(content + "Speed Boost/Name"), "Speed Boost");
    EXPECT_EQ(app.textAt(content + "Speed Boost/Id"), "") << "neither";
    // Exactly one separator between each two entries, none before the first.
    ASSERT_EQ(popup.seps.size(), 2u);
    // Separator i belongs between entries i and i + 1, so three entries need two: the first
    // between 0 and 1, the second between 1 and 2.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_LT(topOf(*popup.seps[i]), topOf(*popup.items[i]));
        EXPECT_GT(topOf(*popup.seps[i]), topOf(*popup.items[i + 1]));
    }
    EXPECT_EQ(topOf(*popup.items[0]), 0);

    // A second tile replaces the first popup.
    ModsDetailsPopup::Create(tileWith({mod("MVP", 42, "")}));
    // The first popup had three entries, so a count of one can be met only by the new popup.
    ASSERT_TRUE(app.runUntil(
        [] { return ModsDetailsPopup::instance && ModsDetailsPopup::instance->items.size() == 1; }, 3));
    // A further step before counting lets the replaced popup leave the scene.
    app.step();
    EXPECT_EQ(app.findAll<ModsDetailsPopup>().size(), 1u);
    ASSERT_TRUE(app.click("ModsDetailsPopup/Panel/OkButton"));
    EXPECT_TRUE(app.runUntil([] { return !ModsDetailsPopup::instance; }, 1));
}

TEST_F(ModsScreensTest, FiltersRecordTheirTypeWithoutNarrowingAndRegisterOpensTheModCardScanner) {
    RosterModsPopup::Create(tileWith({mod("First Mint", 7, "MODFIRSTMINT"), mod("MVP", 42, "")}));
    ASSERT_TRUE(app.runUntil([] { return entries().size() == 2; }, 3));
    for (RosterModsItem* entry : entries())
        EXPECT_FALSE(selectable(*entry));
    EXPECT_FALSE(assignUsable());
    // Nothing can be chosen here, so pressing the assign button must leave the popup on the list
    // and not open the confirmation.
    app.click(kList + "AssignButton");
    EXPECT_EQ(RosterModsPopup::instance->currentState(), RosterModsPopup::STATE::SHOW_MODS);

    // This button also supplies the two colours to compare with, both for itself and for the "ALL"
    // button that loses the highlight.
    const auto* assigned = app.object(kList + "Filters/ASSIGNED")->GetComponent<RosterModsFilterButton>();
    ASSERT_TRUE(app.click(kList + "Filters/ASSIGNED"));
    EXPECT_EQ(list()->currentFilterType, FILTER_TYPE::ASSIGNED);
    EXPECT_EQ(assigned->text->color, assigned->selectColor);
    EXPECT_EQ(app.object(kList + "Filters/ALL")->GetComponent<RosterModsFilterButton>()->text->color,
              assigned->notSelectColor);
    ASSERT_TRUE(app.click(kList + "Filters/LATEST"));
    EXPECT_EQ(list()->currentFilterType, FILTER_TYPE::LATEST);
    // Neither mod is dropped after two filter changes; the type is recorded and the list stays
    // whole.
    EXPECT_EQ(entries().size(), 2u) << "the filters do not narrow the list";

    ASSERT_TRUE(app.click(kList + "RegisterButton"));
    EXPECT_TRUE(
        app.runUntil([] { return RegisterDigitalDropScannerPopup::instanceObject.get() != nullptr; }, 3));
}

} // namespace
} // namespace tromo::testing
