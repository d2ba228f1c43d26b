/*
 * Drives the animation viewer through its scene and popups. One fixture stops at the player list,
 * which asks first for a level and then for a player; the derived one carries on to a figure on
 * the stage and to the list of animation sets. Rows are found by label and toggled directly, while
 * the select button is clicked through the app, so a choice follows the order open, toggle, press,
 * wait. The helpers read the popups' static instances, which are empty once a popup has closed.
 */
#include "anim_viewer/AnimViewer.h"

#include "anim_viewer/AnimViewerAnimationListItem.h"
#include "anim_viewer/AnimViewerAnimatorListPopup.h"
#include "anim_viewer/AnimViewerPlayerListItem.h"
#include "anim_viewer/AnimViewerPlayerListPopup.h"
#include "app/SceneMgr.h"
#include "app/WaitingPopup.h"
#include "data/ConfigManager.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"
#include "tests/app/ShellFixture.h"
#include "units/BaseUnit.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

using STATE = AnimViewerPlayerListPopup::STATE;

// The viewer's player list, opened by entering the viewer's scene.
struct AnimViewerList : ShellFixture {
    // The scene opens the list by itself. The wait also asks for rows, because the helpers search
    // them straight away; a failed ASSERT here keeps the test body from running.
    void SetUp() override {
        SceneMgr::instance->Push("Anim Viewer", LoadSceneMode::Single);
        ASSERT_TRUE(app->runUntilScene("Anim Viewer", 5));
        ASSERT_TRUE(app->runUntil([&] { return popup() && !popup()->items.empty(); }, 5));
    }
    // Null once the list has closed; the row and label helpers dereference it unchecked, so call
    // them while it is open.
    AnimViewerPlayerListPopup* popup() const { return AnimViewerPlayerListPopup::instance.get(); }
    // The labels of the rows shown, top to bottom.
    std::vector<std::string> shownRows() const {
        // Items need not be in display order, so rows are sorted by sibling index; hidden rows are
        // left out, which is how a search shows in the result.
        std::vector<std::pair<int, std::string>> rows;
        for (const auto& item : popup()->items)
            if (item->gameObject().activeSelf())
                rows.emplace_back(item->gameObject().siblingIndex(), item->playerNameLabel->text);
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> labels;
        for (auto& row : rows)
            labels.push_back(row.second);
        return labels;
    }
    // Finds hidden rows too, by exact label; null when none matches, so an unguarded caller must
    // name a row that exists.
    AnimViewerPlayerListItem* row(std::string_view label) const {
        for (const auto& item : popup()->items)
            if (item->playerNameLabel->text == label)
                return item.get();
        return nullptr;
    }
    std::string caption() const { return popup()->SelectBtnTxt->text; }
    std::string title() const { return popup()->titleLabel->text; }
    // Presses the select button and waits for the rows of the next step.
    void press() {
        // One button serves both steps: it goes on from a level, goes back from the names when no
        // player is chosen, and applies when one is. A failed ASSERT leaves just this helper, and
        // the test runs on.
        ASSERT_TRUE(app->click("AnimViewerPlayerListPopup/Panel/SelectButton"));
        app->step(2);
    }
    // Works out the rows expected for a set of names: unknown names, configurations that are not
    // players and figures not ready drop out, and the rest are sorted by NAME.
    std::vector<std::string> readyPlayers(const std::vector<std::string>& names) const {
        std::vector<std::string> ready;
        for (const auto& name : names) {
            const PlayerConfig* config = ConfigManager::getPlayerConfigByName(name);
            if (config && config->IS_PLAYER && config->IS_READY)
                ready.push_back(config->NAME);
        }
        std::sort(ready.begin(), ready.end());
        return ready;
    }
};

TEST_F(AnimViewerList, OpensAtTheLevelStepWithBasicChosenAndCannotBeDismissed) {
    EXPECT_EQ(popup()->currentState, STATE::LEVEL);
    EXPECT_EQ(title(), "Player Level");
    EXPECT_EQ(shownRows(),
              (std::vector<std::string>{"BASIC", "ROOKIE", "RISING-STAR", "ALL-STAR", "ALL-HVL", "MVP",
                                        "CHAMPION", "LEGENDARY", "ALL-PRO", "ALL-TIME-GREAT"}));
    EXPECT_TRUE(row("BASIC")->toggle()->isOn);
    EXPECT_TRUE(row("BASIC")->backgroundObj->activeSelf());
    EXPECT_FALSE(row("MVP")->backgroundObj->activeSelf());
    EXPECT_EQ(caption(), "Next");
    EXPECT_TRUE(popup()->SelectBtn->interactable);

    EXPECT_FALSE(popup()->closeBtnObject->activeSelf());
    app->pressBack();
    app->step();
    EXPECT_TRUE(popup()) << "the first choice cannot be dismissed with the back key";

    // Without a chosen level there is no next step.
    row("BASIC")->toggle()->setIsOn(false);
    EXPECT_FALSE(popup()->SelectBtn->interactable);
    EXPECT_EQ(popup()->SelectBtnTxt->color.a, 0.0f);
}

TEST_F(AnimViewerList, ALevelListsItsReadyPlayersByNameAndBackReturnsToTheLevel) {
    // A reference into the shared configuration, so the names added below change what the popup
    // reads; the copy taken next is what puts it back.
    auto& rookies = ConfigManager::playerList["ROOKIE"];
    const auto listed = rookies;
    // A name with no configuration and one whose figure is not ready get no row.
    rookies.push_back("Nobody Ofthatname");
    rookies.push_back("Rookie Prototype");
    row("ROOKIE")->toggle()->setIsOn(true);
    press();
    EXPECT_EQ(popup()->currentState, STATE::NAME);
    EXPECT_EQ(title(), "Player ROOKIE");
    EXPECT_EQ(shownRows(), readyPlayers(listed));
    // Equal sizes show that the pack's own rookies are all ready; otherwise the line above could
    // pass with names silently dropped.
    EXPECT_EQ(shownRows().size(), listed.size());
    EXPECT_EQ(caption(), "Back") << "no player chosen yet";
    // Restored because the table is shared, and later tests could otherwise see the two extra
    // names.
    rookies = listed;

    press();
    EXPECT_EQ(popup()->currentState, STATE::LEVEL);
    EXPECT_TRUE(row("ROOKIE")->toggle()->isOn) << "the earlier level is chosen again";
    EXPECT_FALSE(row("BASIC")->toggle()->isOn);
}

// BASIC does not narrow the list as ROOKIE does: it offers the ready players of the whole
// configuration, and the one picked is handed over at the level chosen first.
TEST_F(AnimViewerList, BasicListsEveryReadyPlayerAndApplyHandsTheChoiceOver) {
    std::vector<std::pair<std::string, LEVEL>> applied;
    popup()->OnPlayerConfigSelected = [&](const PlayerConfig& config, LEVEL level) {
        applied.emplace_back(config.NAME, level);
    };
    press();
    std::vector<std::string> every;
    for (const PlayerConfig& config : *ConfigManager::playerConfigs)
        every.push_back(config.NAME);
    EXPECT_EQ(shownRows(), readyPlayers(every));
    // Without such a figure in the input, the comparison above would not show that the filter
    // works.
    EXPECT_EQ(std::count(every.begin(), every.end(), "Rookie Prototype"), 1)
        << "the pack lists a figure not ready";

    row("Zion Hart")->toggle()->setIsOn(true);
    EXPECT_EQ(caption(), "Apply");
    press();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], (std::pair<std::string, LEVEL>{"Zion Hart", LEVEL::BASIC}));
    EXPECT_FALSE(popup()) << "applying closes the list";
}

// Lower-case "zion" finds "Zion Hart", so case is ignored; clearing must bring the same rows back
// in the same order.
TEST_F(AnimViewerList, SearchShowsTheMatchingRowsAndClearingShowsAllAgain) {
    press();
    const auto all = shownRows();
    ASSERT_TRUE(app->type("AnimViewerPlayerListPopup/Panel/Search/SearchInput", "zion"));
    EXPECT_EQ(shownRows(), std::vector<std::string>{"Zion Hart"});
    ASSERT_TRUE(app->click("AnimViewerPlayerListPopup/Panel/Search/ClearButton"));
    EXPECT_EQ(popup()->searchInputField->text(), "");
    EXPECT_EQ(shownRows(), all);
}

// The viewer with a figure on its stage.
struct AnimViewerFigure : AnimViewerList {
    // Valid while the viewer's scene is open; animator also needs a figure, so call it after
    // choose.
    AnimViewer& viewer() const { return *AnimViewer::instance; }
    Animator& animator() const { return *viewer().baseUnit->animator; }
    // Chooses a level and a player in the open list and waits for the figure.
    void choose(std::string_view level, std::string_view player) {
        // Needs the list open at its level step. The first press moves on to the names, the second
        // applies; loading goes on after that, so the wait is for both the figure and the end of
        // the waiting popup.
        ASSERT_TRUE(popup());
        row(level)->toggle()->setIsOn(true);
        press();
        ASSERT_TRUE(row(player));
        row(player)->toggle()->setIsOn(true);
        press();
        ASSERT_TRUE(app->runUntil([&] { return viewer().hasFigure() && !WaitingPopup::Instance; }, 5));
    }
    AnimViewerAnimatorListPopup* animations() const { return AnimViewerAnimatorListPopup::instance.get(); }
    std::vector<std::string> animationRows() const {
        std::vector<std::pair<int, std::string>> rows;
        for (const auto& item : animations()->items)
            rows.emplace_back(item->gameObject().siblingIndex(), item->nameLabel->text);
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> labels;
        for (auto& r : rows)
            labels.push_back(r.second);
        return labels;
    }
    AnimViewerAnimationListItem* animationRow(std::string_view name) const {
        for (const auto& item : animations()->items)
            if (item->nameLabel->text == name)
                return item.get();
        return nullptr;
    }
    void openAnimations() {
        viewer().onAnimationsButtonPressed();
        ASSERT_TRUE(app->runUntil([&] { return animations() && animations()->SelectBtn; }, 5));
        app->step(2);
    }
};

// ALL-TIME-GREAT is the last of the ten levels, which makes this the case where reopening the list
// has to scroll.
TEST_F(AnimViewerFigure, TheChosenPlayerStandsAtItsLevelAndTheListThenStartsThereAndCanBeClosed) {
    choose("ALL-TIME-GREAT", "Ibrahim Diallo");
    EXPECT_TRUE(app->logged("loadScene Anim Viewer"));
    EXPECT_EQ(viewer().baseUnit->playerConfig->NAME, "Ibrahim Diallo");
    EXPECT_EQ(viewer().baseUnit->level, LEVEL::ALL_TIME_GREAT);
    EXPECT_EQ(viewer().playerNameLabel->text, "Ibrahim Diallo ALL-TIME-GREAT");
    EXPECT_EQ(&viewer().baseUnit->gameObject().parent()->transform(), viewer().playerPos.get());

    viewer().onPlayerBtnPressed();
    ASSERT_TRUE(app->runUntil([&] { return popup() && !popup()->items.empty(); }, 5));
    app->step();
    EXPECT_TRUE(row("ALL-TIME-GREAT")->toggle()->isOn) << "the shown figure's level";
    // The last row lies below the fold of an unscrolled list: the list scrolls it into view.
    const Rect view = screenRect(*popup()->scrollRect->gameObject().rectTransform());
    const Rect last = screenRect(*row("ALL-TIME-GREAT")->gameObject().rectTransform());
    // A positive offset means the content has moved; the next two lines check that the row fits
    // wholly inside the view, top and bottom.
    EXPECT_GT(popup()->contentPanel->anchoredPosition.y, 0.0f);
    EXPECT_GE(last.y, view.y);
    EXPECT_LE(last.y + last.height, view.y + view.height);
    EXPECT_TRUE(popup()->closeBtnObject->activeSelf());
    app->pressBack();
    app->step();
    EXPECT_FALSE(popup()) << "with a figure shown, the back key closes the list";

    // Another player replaces the figure: one figure at a time.
    viewer().onPlayerBtnPressed();
    ASSERT_TRUE(app->runUntil([&] { return popup() && !popup()->items.empty(); }, 5));
    app->step();
    choose("BASIC", "Amari Wells");
    app->step();
    EXPECT_EQ(app->findAll<BaseUnit>().size(), 1u);
    EXPECT_EQ(viewer().playerNameLabel->text, "Amari Wells BASIC");
}

// Stopping is immediate, resuming is a tween. With the out-sine curve the speed at 0.5 s is
// sin(45°) = 0.71, inside the checked 0.6 to 0.8, where a linear ramp would give 0.5.
TEST_F(AnimViewerFigure, PauseStopsTheFigureAndResumingEasesItsSpeedBackOverASecond) {
    choose("BASIC", "Zion Hart");
    viewer().OnPauseClick();
    EXPECT_EQ(animator().speed, 0.0f);
    EXPECT_TRUE(viewer().playIcon->activeSelf());
    EXPECT_FALSE(viewer().pauseIcon->activeSelf());

    viewer().OnPauseClick();
    app->advance(0.5f);
    EXPECT_GT(animator().speed, 0.6f) << "out-sine: most of the way at half time";
    EXPECT_LT(animator().speed, 0.8f);
    EXPECT_TRUE(viewer().pauseIcon->activeSelf());
    // Pausing mid-resume first completes the resume, then stops.
    viewer().OnPauseClick();
    EXPECT_FALSE(viewer().animPauseTween.isActive());
    // 0.5 s of the resume had passed before this pause, so 0.7 s more reaches 1.2 s: a resume
    // still running would by now have brought the speed to 1.
    app->advance(0.7f);
    EXPECT_EQ(animator().speed, 0.0f);

    // A new player chosen while paused plays.
    viewer().onPlayerBtnPressed();
    ASSERT_TRUE(app->runUntil([&] { return popup() && !popup()->items.empty(); }, 5));
    app->step();
    choose("BASIC", "Amari Wells");
    EXPECT_FALSE(viewer().isAnimPause);
    app->advance(1.1f);
    EXPECT_EQ(animator().speed, 1.0f);
}

// Choosing a row stores the set in the viewer; the animator takes it over when select is pressed.
// In between, the choice survives closing the popup, which is why it is preselected on reopening.
TEST_F(AnimViewerFigure, AnAnimationSetIsChosenAtOnceButAppliedOnlyBySelect) {
    choose("BASIC", "Zion Hart");
    ASSERT_EQ(viewer().controllers.size(), 3u);
    EXPECT_EQ(viewer().controllers[0]->name, "Wave") << "in the order they arrived";
    openAnimations();
    EXPECT_EQ(animationRows(), (std::vector<std::string>{"Celebrate", "Dribble", "Wave"}));
    EXPECT_FALSE(animations()->SelectBtn->interactable) << "no set chosen yet";

    animationRow("Dribble")->toggle()->setIsOn(true);
    EXPECT_EQ(viewer().currentRuntimeAnimatorController->name, "Dribble");
    EXPECT_TRUE(animations()->SelectBtn->interactable);
    animations()->close();
    app->step();
    EXPECT_EQ(animator().runtimeAnimatorController()->name, "FigureController") << "closed without applying";

    openAnimations();
    EXPECT_TRUE(animationRow("Dribble")->toggle()->isOn) << "the earlier choice is preselected";
    // Paused first, so that the check for resuming after select has something to undo.
    viewer().OnPauseClick();
    // "wav" hides the chosen Dribble row, yet select still applies Dribble: a filter does not
    // change the choice.
    ASSERT_TRUE(app->type("AnimViewerAnimatorListPopup/Panel/Search/SearchInput", "wav"));
    EXPECT_TRUE(animationRow("Wave")->gameObject().activeSelf());
    EXPECT_FALSE(animationRow("Dribble")->gameObject().activeSelf());
    ASSERT_TRUE(app->click("AnimViewerAnimatorListPopup/Panel/SelectButton"));
    EXPECT_EQ(animator().runtimeAnimatorController()->name, "Dribble");
    EXPECT_FALSE(viewer().baseUnit->enabled()) << "the figure's own level logic stops";
    EXPECT_FALSE(viewer().isAnimPause) << "applying a set resumes";
    app->step();
    EXPECT_FALSE(animations());

    // A new player starts with its own animation.
    viewer().onPlayerBtnPressed();
    ASSERT_TRUE(app->runUntil([&] { return popup() && !popup()->items.empty(); }, 5));
    app->step();
    choose("BASIC", "Amari Wells");
    // The set applied to the last figure stays behind with it: the new one has its own controller
    // and its level logic enabled.
    EXPECT_EQ(animator().runtimeAnimatorController()->name, "FigureController");
    EXPECT_TRUE(viewer().baseUnit->enabled());
}

TEST_F(AnimViewerFigure, GoldTogglesTheFigureAndTheBackButtonLeaves) {
    viewer().onChangeGoldBtnClicked(); // nothing to gild yet
    choose("BASIC", "Zion Hart");
    ASSERT_TRUE(app->click("Canvas/GoldButton"));
    EXPECT_TRUE(viewer().baseUnit->isGold);
    ASSERT_TRUE(app->click("Canvas/GoldButton"));
    EXPECT_FALSE(viewer().baseUnit->isGold);

    ASSERT_TRUE(app->click("Canvas/TopBar/BackButton"));
    ASSERT_TRUE(app->runUntilScene("Login", 5));
    // From here viewer() would dereference an empty instance.
    EXPECT_FALSE(AnimViewer::instance);
}

} // namespace
