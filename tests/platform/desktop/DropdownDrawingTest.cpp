#include "account/BirthdayConfirmPopup.h"
#include "app/BuildSettings.h"
#include "data/PlayerPrefConstants.h"
#include "host/AppHost.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/UiLayout.h"

#include "tests/support/OffscreenDesktopApp.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace tromo;
using namespace tromo::platform;

namespace {

// The app in an offscreen window, offline, run to "Login" with the age gate opened over it.
struct DropdownDrawing : ::testing::Test, tromo::testing::OffscreenDesktopApp {
    DropdownDrawing() : OffscreenDesktopApp("dropdown-test") {}
    // How many pixels of the rectangle (screen coordinates, origin at the lower left) are brighter than
    // the level in all three channels.
    static int brightIn(SDL_Surface* s, Rect r, int level = 200) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const auto* p = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
                n += p[0] > level && p[1] > level && p[2] > level ? 1 : 0;
            }
        }
        return n;
    }

};

} // namespace

TEST_F(DropdownDrawing, TheFieldShowsItsArrowAndTheOpenListItsScrollThumb) {
    host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host->launch();
    ASSERT_TRUE(framesUntil([&] {
        Scene* scene = host->engine().activeScene();
        return scene && scene->name() == "Login";
    }));
    BirthdayConfirmPopup::Create({});
    ASSERT_TRUE(
        framesUntil([&] { return host->engine().FindObjectOfType<BirthdayConfirmPopup>() != nullptr; }));
    frames(3);
    GameObject* year = host->engine().Find("BirthdayConfirmPopup/Panel/BirthSelector/Year");
    ASSERT_NE(year, nullptr);
    Dropdown& dropdown = *year->GetComponent<Dropdown>();
    const Rect field = screenRect(*year->rectTransform());
    // The arrow sits in the right end of the field, clear of the caption.
    const Rect arrow{field.x + field.width - field.height * 0.8f, field.y, field.height * 0.7f, field.height};
    const Rect upper{arrow.x, arrow.y + arrow.height / 2, arrow.width, arrow.height / 2};
    const Rect lower{arrow.x, arrow.y, arrow.width, arrow.height / 2};

    SDL_Surface* closed = shot("closed.png");
    ASSERT_NE(closed, nullptr);
    EXPECT_GT(brightIn(closed, arrow), 40) << "an arrow is drawn";
    // Pointing down: its wide base above the middle, its point below.
    EXPECT_GT(brightIn(closed, upper), brightIn(closed, lower));

    dropdown.Show();
    frames(2);
    ASSERT_TRUE(dropdown.IsExpanded());
    SDL_Surface* open = shot("open.png");
    ASSERT_NE(open, nullptr);
    EXPECT_GT(brightIn(open, lower), brightIn(open, upper)) << "open, it points up";
    // The years scroll: a light thumb runs in the list's right edge, at its end since this year is chosen.
    const Rect list = screenRect(*dropdown.list()->rectTransform());
    const float scale = list.width / 240.0f;
    const Rect gutter{list.x + list.width - Dropdown::kScrollGutter * scale, list.y,
                      Dropdown::kScrollGutter * scale, list.height};
    const Rect gutterTop{gutter.x, gutter.y + gutter.height * 0.75f, gutter.width, gutter.height * 0.25f};
    const Rect gutterBottom{gutter.x, gutter.y, gutter.width, gutter.height * 0.25f};
    EXPECT_GT(brightIn(open, gutterBottom, 120), 20);
    EXPECT_EQ(brightIn(open, gutterTop, 120), 0);
    SDL_FreeSurface(closed);
    SDL_FreeSurface(open);
}
