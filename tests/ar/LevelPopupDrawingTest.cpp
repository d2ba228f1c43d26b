/*
 * Draws the level popup in an offscreen app and compares the background pixels of its level
 * buttons with the colours RosterManager gives for their levels. The app has to reach the Login
 * scene before the popup is created, and the popup needs some frames before the picture is taken.
 */
#include "ar/ARTargetTiersPopup.h"
#include "ar/LevelButtonARTargetTiersPopup.h"
#include "data/PlayerPrefConstants.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Scene.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "roster_api/RosterManager.h"
#include "tests/support/OffscreenDesktopApp.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;

namespace {

struct LevelPopupDrawing : ::testing::Test, tromo::testing::OffscreenDesktopApp {
    LevelPopupDrawing() : OffscreenDesktopApp("ar-level-popup") {}
};

TEST_F(LevelPopupDrawing, TheLevelsAreDrawnOnTheirColours) {
    host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host->launch();
    ASSERT_TRUE(framesUntil([&] {
        const Scene* scene = host->engine().activeScene();
        return scene && scene->name() == "Login";
    }));
    ARTargetTiersPopup* popup = nullptr;
    // The popup is handed over through the callback, so frames are run below until the pointer is
    // set.
    ARTargetTiersPopup::Create("Zion Hart", {LEVEL::ROOKIE, LEVEL::MVP, LEVEL::LEGENDARY},
                               [&](ARTargetTiersPopup& made) { popup = &made; });
    ASSERT_TRUE(framesUntil([&] { return popup != nullptr; }, 150));
    frames(10);
    SDL_Surface* picture = shot("levels.png");
    ASSERT_NE(picture, nullptr);
    for (const Ref<LevelButtonARTargetTiersPopup>& button : popup->levelButtons) {
        // A spot on the button's background beside its centred label.
        const Rect r = screenRect(*button->levelBGImg->gameObject().rectTransform());
        const Vector2 spot{r.x + r.width * 0.08f, r.y + r.height * 0.5f};
        // Screen y counts from the bottom but surface rows from the top: in a picture 100 high, y
        // 30 is row 100 - 1 - 30 = 69.
        const int x = static_cast<int>(spot.x), y = picture->h - 1 - static_cast<int>(spot.y);
        const auto* px = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch + x * 4;
        const Color want = RosterManager::instance->getColorByLevel(button->level);
        EXPECT_NEAR(px[0], want.r * 255, 8) << button->levelTxt->text;
        EXPECT_NEAR(px[1], want.g * 255, 8) << button->levelTxt->text;
        EXPECT_NEAR(px[2], want.b * 255, 8) << button->levelTxt->text;
    }
    // The checks in the loop are EXPECT, not ASSERT, so a wrong colour does not return before the
    // surface is freed.
    SDL_FreeSurface(picture);
}

} // namespace
