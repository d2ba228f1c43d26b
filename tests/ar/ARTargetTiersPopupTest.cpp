/*
 * Opens level popups for a player and checks what they list, what a pick or the back key does, and
 * how they turn in landscape AR. Popups are created asynchronously and queue up: the front one of
 * instances() is active, and closing it brings up the next. The fixture hooks both callbacks of
 * each popup it opens, so picks and closings from all popups of a test gather in the same two
 * fields.
 */
#include "ar/ARTargetTiersPopup.h"

#include "ar/LevelButtonARTargetTiersPopup.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"
#include "tests/ar/ArFixture.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

struct LevelPopup : ArFixture {
    std::vector<LEVEL> picked;
    int closed = 0;

    // Create hands the popup over through a callback, so this waits up to five seconds for it and
    // returns null if it doesn't come. The callbacks are hooked inside that function, before a
    // test can click anything.
    ARTargetTiersPopup* open(const std::string& player, std::vector<LEVEL> levels) {
        ARTargetTiersPopup* made = nullptr;
        ARTargetTiersPopup::Create(player, std::move(levels), [&](ARTargetTiersPopup& popup) {
            made = &popup;
            popup.OnLevelSelected = [this](LEVEL level) { picked.push_back(level); };
            popup.onClosed = [this] { ++closed; };
        });
        EXPECT_TRUE(app->runUntil([&] { return made != nullptr; }, 5));
        app->step();
        return made;
    }
    // The button's object is named after the level's display text, not the enum constant:
    // LEVEL::ALL_STAR is reached as ".../Panel/Levels/ALL-STAR".
    static std::string path(const ARTargetTiersPopup& popup, std::string_view level) {
        return popup.gameObject().path() + "/Panel/Levels/" + std::string(level);
    }
};

TEST_F(LevelPopup, ListsTheLevelsInOrderWithTheirNamesAndColours) {
    ARTargetTiersPopup* popup = open("Zion Hart", {LEVEL::ROOKIE, LEVEL::MVP, LEVEL::LEGENDARY});
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->titleTMP->text, "Zion Hart");
    ASSERT_EQ(popup->levelButtons.size(), 3u);
    const RosterManager& roster = *RosterManager::instance;
    const std::vector<std::pair<LEVEL, std::string>> expected = {
        {LEVEL::ROOKIE, "ROOKIE"}, {LEVEL::MVP, "MVP"}, {LEVEL::LEGENDARY, "LEGENDARY"}};
    // Starts far above where a button could stand, so the first comparison passes. The strict
    // comparison also catches buttons stacked on the same spot.
    float above = 1e9f;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const LevelButtonARTargetTiersPopup& button = *popup->levelButtons[i];
        EXPECT_EQ(button.level, expected[i].first);
        EXPECT_EQ(button.levelTxt->text, expected[i].second);
        EXPECT_EQ(button.levelBGImg->color, roster.getColorByLevel(expected[i].first));
        EXPECT_TRUE(button.gameObject().activeInHierarchy());
        // Each button stands below the one before it.
        const float y = button.gameObject().rectTransform()->anchoredPosition.y;
        EXPECT_LT(y, above);
        above = y;
    }
    EXPECT_NE(roster.getColorByLevel(LEVEL::ROOKIE), roster.getColorByLevel(LEVEL::LEGENDARY))
        << "the levels' colours tell them apart";
}

TEST_F(LevelPopup, APickCallsBackClosesAndShowsTheNextQueuedPopup) {
    ARTargetTiersPopup* first = open("Zion Hart", {LEVEL::ROOKIE, LEVEL::MVP});
    // The creation callback runs for a waiting popup too, so open() returns it although its object
    // is not active yet.
    ARTargetTiersPopup* second = open("Amari Wells", {LEVEL::BASIC, LEVEL::ALL_STAR});
    ASSERT_TRUE(first && second);
    ASSERT_EQ(ARTargetTiersPopup::instances().size(), 2u);
    EXPECT_TRUE(first->gameObject().activeInHierarchy());
    EXPECT_FALSE(second->gameObject().activeInHierarchy()) << "the second waits behind the first";
    // Picking destroys the popup, so its end is watched through a Ref; the path for the click is
    // built while it still exists.
    const Ref<ARTargetTiersPopup> firstRef(first);

    ASSERT_TRUE(app->click(path(*first, "MVP")));
    app->step();
    EXPECT_EQ(picked, std::vector<LEVEL>{LEVEL::MVP});
    EXPECT_FALSE(firstRef) << "picking a level closes the popup";
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(ARTargetTiersPopup::instances().size(), 1u);
    EXPECT_EQ(ARTargetTiersPopup::instances().front().get(), second);
    EXPECT_TRUE(second->gameObject().activeInHierarchy()) << "the queued popup comes up";

    ASSERT_TRUE(app->click(path(*second, "ALL-STAR")));
    app->step();
    EXPECT_EQ(picked, (std::vector<LEVEL>{LEVEL::MVP, LEVEL::ALL_STAR}));
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(ARTargetTiersPopup::instances().empty());
}

TEST_F(LevelPopup, InLandscapeARThePanelTurnsWithThePhone) {
    // The orientation is set before the popup opens. The first popup is made in landscape and the
    // second after the switch back, so their angles of 90 and 0 show both cases.
    Utils::setARLandscape(true);
    ARTargetTiersPopup* popup = open("Zion Hart", {LEVEL::ROOKIE, LEVEL::MVP});
    ASSERT_TRUE(popup);
    EXPECT_NEAR(popup->container->localEulerAngles().z, 90, 1e-3f);
    const CanvasScaler* scaler = popup->GetComponent<CanvasScaler>();
    ASSERT_TRUE(scaler);
    EXPECT_EQ(scaler->referenceResolution, (Vector2{1920, 1080}));
    Utils::setARLandscape(false);
    ARTargetTiersPopup* portrait = open("Amari Wells", {LEVEL::ROOKIE, LEVEL::MVP});
    // The portrait popup waits behind this one, so this one must close before the other can become
    // active.
    popup->close();
    app->step();
    ASSERT_TRUE(portrait && portrait->gameObject().activeInHierarchy());
    EXPECT_NEAR(portrait->container->localEulerAngles().z, 0, 1e-3f);
}

TEST_F(LevelPopup, TheBackKeyClosesTheShownPopupWithoutAPick) {
    ARTargetTiersPopup* popup = open("Zion Hart", {LEVEL::ROOKIE, LEVEL::MVP});
    ASSERT_TRUE(popup);
    const Ref<ARTargetTiersPopup> ref(popup);
    // No step follows: the popup has to be gone, and onClosed called, by the time pressBack
    // returns. OnLevelSelected stays silent, so closing and picking are reported separately.
    app->pressBack();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(closed, 1);
}

} // namespace
