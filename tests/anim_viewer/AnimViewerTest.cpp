#include "anim_viewer/AnimViewer.h"

#include "anim_viewer/AnimViewerPlayerListItem.h"
#include "anim_viewer/AnimViewerPlayerListPopup.h"
#include "app/SceneMgr.h"
#include "data/ConfigManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/app/ShellFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

using STATE = AnimViewerPlayerListPopup::STATE;

// The viewer's player list, opened by entering the viewer's scene.
struct AnimViewerList : ShellFixture {
    void SetUp() override {
        SceneMgr::instance->Push("Anim Viewer", LoadSceneMode::Single);
        ASSERT_TRUE(app->runUntilScene("Anim Viewer", 5));
        ASSERT_TRUE(app->runUntil([&] { return popup() && !popup()->items.empty(); }, 5));
    }
    AnimViewerPlayerListPopup* popup() const { return AnimViewerPlayerListPopup::instance.get(); }
    // The labels of the rows shown, top to bottom.
    std::vector<std::string> shownRows() const {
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
        ASSERT_TRUE(app->click("AnimViewerPlayerListPopup/Panel/SelectButton"));
        app->step(2);
    }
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
    EXPECT_EQ(shownRows().size(), listed.size());
    EXPECT_EQ(caption(), "Back") << "no player chosen yet";
    rookies = listed;

    press();
    EXPECT_EQ(popup()->currentState, STATE::LEVEL);
    EXPECT_TRUE(row("ROOKIE")->toggle()->isOn) << "the earlier level is chosen again";
    EXPECT_FALSE(row("BASIC")->toggle()->isOn);
}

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
    EXPECT_EQ(std::count(every.begin(), every.end(), "Rookie Prototype"), 1)
        << "the pack lists a figure not ready";

    row("Zion Hart")->toggle()->setIsOn(true);
    EXPECT_EQ(caption(), "Apply");
    press();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], (std::pair<std::string, LEVEL>{"Zion Hart", LEVEL::BASIC}));
    EXPECT_FALSE(popup()) << "applying closes the list";
}

TEST_F(AnimViewerList, SearchShowsTheMatchingRowsAndClearingShowsAllAgain) {
    press();
    const auto all = shownRows();
    ASSERT_TRUE(app->type("AnimViewerPlayerListPopup/Panel/Search/SearchInput", "zion"));
    EXPECT_EQ(shownRows(), std::vector<std::string>{"Zion Hart"});
    ASSERT_TRUE(app->click("AnimViewerPlayerListPopup/Panel/Search/ClearButton"));
    EXPECT_EQ(popup()->searchInputField->text(), "");
    EXPECT_EQ(shownRows(), all);
}

} // namespace
