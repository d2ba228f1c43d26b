/*
 * Drives the roster's sort popup through its on-screen buttons and checks both what the popup
 * displays and what the page behind it holds once a choice is applied. The helpers read the live
 * popup singleton, so a test waits with reach() for a state before it reads texts or taps entries.
 * Control goes from the general list to a list of levels, teams or player types; applying a choice
 * closes the popup and leaves the sort type and button label on the page. The page is opened
 * before the popup because those results are read back from it.
 */
#include "tests/roster_ui/RosterPageFixture.h"

#include "data/ConfigManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "roster_ui/RosterSortItem.h"
#include "roster_ui/RosterSortPopup.h"

#include <algorithm>

namespace tromo::testing {
namespace {

using State = RosterSortPopup::SORT_STATE;

class RosterSortPopupTest : public RosterPageFixture {
protected:
    // Dereferences the singleton, so it may be called only after reach() has succeeded and before
    // the popup has closed.
    RosterSortPopup& popup() const { return *RosterSortPopup::instance; }
    // The instance is tested before its state because the condition is also polled while no popup
    // exists yet. False means the state was not reached within the limit.
    bool reach(State state) {
        return app().runUntil([&] { return RosterSortPopup::instance && popup().currentState == state; }, 3);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> found;
        for (RosterSortItem* e : popup().entries()) found.push_back(e->text->text);
        return found;
    }
    std::string button() const { return popup().confirmBtnTxt->text; }
    bool enabled() const { return popup().confirmButton->interactable; }
    // A missing current item becomes "(none)", so a cleared selection can be compared like any
    // other text.
    std::string selected() const { return popup().currentItem ? popup().currentItem->text->text : "(none)"; }
    // Entries are found under Content by the same string they display, so tap("LEVEL") clicks the
    // object named LEVEL.
    bool tap(const std::string& entry) { return app().click("RosterSortPopup/Panel/List/Content/" + entry); }
    bool confirm() { return app().click("RosterSortPopup/Panel/ConfirmButton"); }
};

// The order counts, as the list is compared element by element with the popup's entries.
std::vector<std::string> upperLevelNames() {
    return {"BASIC", "ROOKIE", "RISING-STAR", "ALL-STAR", "ALL-HVL", "MVP", "CHAMPION", "LEGENDARY", "ALL-PRO",
            "ALL-TIME-GREAT"};
}

TEST_F(RosterSortPopupTest, TheListsTextsAndTransitionsFromSortToALevelFilter) {
    signInWithRoster();
    openPage();
    page->onSearchFilterClick();
    ASSERT_TRUE(reach(State::GENERAL));
    EXPECT_EQ(texts(), (std::vector<std::string>{"All", "NAME", "LEVEL", "TEAM", "SEASON", "SERIES", "PLAYER-TYPE",
                                                 "CP", "DATE"}));
    EXPECT_EQ(popup().titleTxt->text, "SORT");
    EXPECT_EQ(button(), "Apply");
    EXPECT_EQ(selected(), "All");

    // Player type reads "Apply" on the first list, yet opens its own list.
    ASSERT_TRUE(tap("PLAYER-TYPE"));
    EXPECT_EQ(selected(), "PLAYER-TYPE");
    EXPECT_EQ(button(), "Apply");
    EXPECT_TRUE(enabled());
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(reach(State::PLAYER_TYPE));
    EXPECT_EQ(popup().titleTxt->text, "PLAYER TYPE");
    EXPECT_EQ(button(), "Back");
    EXPECT_EQ(texts(), ConfigManager::playerTypes);
    EXPECT_EQ(selected(), "(none)");
    ASSERT_TRUE(confirm()) << "without a choice the button goes back";
    ASSERT_TRUE(reach(State::GENERAL));
    // Going back does not restore the PLAYER-TYPE choice that led to the second list; the
    // selection starts at "All" again.
    EXPECT_EQ(selected(), "All");

    ASSERT_TRUE(tap("LEVEL"));
    EXPECT_EQ(button(), "Next");
    EXPECT_TRUE(enabled());
    // Tapping the selected entry again clears it. On this list the label stays "Next" but the
    // button is disabled and its text drops to half alpha.
    ASSERT_TRUE(tap("LEVEL"));
    EXPECT_EQ(selected(), "(none)");
    EXPECT_EQ(button(), "Next");
    EXPECT_FALSE(enabled());
    EXPECT_FLOAT_EQ(popup().confirmBtnTxt->color.a, 0.5f);
    ASSERT_TRUE(tap("LEVEL"));
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(reach(State::LEVEL));
    EXPECT_EQ(popup().titleTxt->text, "LEVEL");
    EXPECT_EQ(texts(), upperLevelNames());
    EXPECT_EQ(button(), "Back");

    ASSERT_TRUE(tap("RISING-STAR"));
    EXPECT_EQ(button(), "Apply");
    // Clearing the choice here has another effect than on the first list: the button stays enabled
    // and turns into "Back". The third tap selects the level again so that confirming applies it.
    ASSERT_TRUE(tap("RISING-STAR"));
    EXPECT_EQ(button(), "Back");
    EXPECT_TRUE(enabled());
    ASSERT_TRUE(tap("RISING-STAR"));
    ASSERT_TRUE(confirm());
    // Once the instance is empty popup() is no longer valid, so the remaining checks read the
    // page.
    ASSERT_TRUE(app().runUntil([] { return !RosterSortPopup::instance; }, 2));
    EXPECT_EQ(page->currentSortType, ROSTER_SORT_TYPE::LEVEL);
    EXPECT_EQ(page->SearchFilterButtonText->text, "LEVEL");
    // The chosen level reaches the page as search text, and the grid is then left with the one
    // owned design of that level.
    EXPECT_EQ(page->searchInputField->text(), "RISING-STAR");
    std::vector<std::string> shown;
    for (RosterItem* i : page->gridItems())
        if (!i->isDemoItem()) shown.push_back(i->gameObject().name());
    EXPECT_EQ(shown, std::vector<std::string>{"Dante-Okafor_2023-24_S1_RISING-STAR"});
}

TEST_F(RosterSortPopupTest, OpenedOnATeamSortItReadsNextAndFiltersByTheChosenTeam) {
    signInWithRoster();
    openPage();
    RosterSortPopup::Create(ROSTER_SORT_TYPE::TEAM);
    ASSERT_TRUE(reach(State::GENERAL));
    // Creating the popup with a sort type selects that entry in advance, so the test can confirm
    // without a tap.
    EXPECT_EQ(selected(), "TEAM");
    EXPECT_EQ(button(), "Next");
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(reach(State::TEAM));
    EXPECT_EQ(popup().titleTxt->text, "TEAM");
    EXPECT_EQ(texts(), ConfigManager::teamList.value());
    ASSERT_TRUE(tap("Harbor City Herons"));
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(app().runUntil([] { return !RosterSortPopup::instance; }, 2));
    EXPECT_EQ(page->SearchFilterButtonText->text, "TEAM");
    std::vector<std::string> shown;
    for (RosterItem* i : page->gridItems())
        if (!i->isDemoItem()) shown.push_back(i->gameObject().name());
    // Sorting takes the grid's order out of the comparison; only which items pass the team filter
    // matters here.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Avery-Brooks_2023-24_S1_ALL-STAR", "Noah-Castellano_2024-25_S1_BASIC"}));

    // A simple sort type applies at once.
    RosterSortPopup::Create(ROSTER_SORT_TYPE::TEAM);
    ASSERT_TRUE(reach(State::GENERAL));
    ASSERT_TRUE(tap("DATE"));
    EXPECT_EQ(button(), "Apply");
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(app().runUntil([] { return !RosterSortPopup::instance; }, 2));
    EXPECT_EQ(page->currentSortType, ROSTER_SORT_TYPE::DATE);
    EXPECT_EQ(page->SearchFilterButtonText->text, "DATE");
}

} // namespace
} // namespace tromo::testing
