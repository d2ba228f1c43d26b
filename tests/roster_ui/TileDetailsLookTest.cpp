/*
 * Runs the desktop app frame by frame, hands the sample roster straight to the roster manager,
 * builds a roster page on its own canvas and taps one item to open its details. The saved
 * screenshot is then read back, and the brightness inside two text rectangles tells whether those
 * texts reached the pixels. Loading and coroutines advance only as frames are run, so the waits
 * are loops with a frame limit.
 */
#include "account/AuthenticationManager.h"
#include "app/BuildSettings.h"
#include "data/PlayerPrefConstants.h"
#include "host/AppHost.h"
#include "platform/content/Assets.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Scene.h"
#include "platform/json/JsonMapper.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterDetailInformation.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterInfoPopup.h"
#include "roster_ui/RosterItem.h"
#include "tests/roster_ui/SampleRoster.h"

#include "tests/support/OffscreenDesktopApp.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::OffscreenDesktopApp;

namespace {

// The details of a design with two copies drawn by the desktop front end offscreen; the picture is kept
// beside the test as tile-details.png.
TEST(TileDetailsLook, TheDetailsPanelCoversThePageWithTheDesignsTextsDrawn) {
    OffscreenDesktopApp app("details-look");
    ASSERT_TRUE(app.window->isOpen()) << app.window->error();
    auto& window = app.window;
    auto& host = app.host;
    const auto frames = [&](int n) { app.frames(n); };
    // Stored before launch() so that the start-up code can already read it.
    host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host->launch();
    for (int i = 0; i < 900; ++i) {
        frames(1);
        Scene* scene = host->engine().activeScene();
        if (scene && scene->name() == "Login")
            break;
    }
    ASSERT_NE(RosterManager::instance.get(), nullptr);
    // Setting the result directly replaces a sign-in and a request. It comes before the page is
    // created because the page's items are built from this roster.
    RosterManager::instance->setRosterResult(parseRecord<Roster>(tromo::testing::kPageRoster));

    GameObject& canvas = GameObject::Create("RosterCanvas", nullptr, TransformKind::Rect);
    canvas.AddComponent<Canvas>().sortingOrder = 50;
    canvas.AddComponent<CanvasScaler>().referenceResolution = {1080, 1920};
    canvas.rectTransform()->stretchToParent();
    auto load = host->content().load<PrefabAsset>("RosterPage");
    for (int i = 0; i < 30 && !load.isDone(); ++i)
        frames(1);
    ASSERT_TRUE(load.succeeded()) << load.error().describe();
    auto* page = Instantiate(load.result()->prefab, &canvas)->GetComponent<RosterHomeContentContainer>();
    // Waits for both conditions, since the grid can hold items while the init coroutine is still
    // running.
    for (int i = 0; i < 120 && (page->initCoroutine || page->gridItems().empty()); ++i)
        frames(1);
    RosterItem* avery = nullptr;
    // Both Avery Brooks tiles share one SKU, so a single item with that name stands for the two
    // copies.
    for (RosterItem* item : page->allItems)
        if (item->gameObject().name() == "Avery-Brooks_2023-24_S1_ALL-STAR")
            avery = item;
    ASSERT_NE(avery, nullptr);
    avery->onClick();
    for (int i = 0; i < 60 && !RosterInfoPopup::Instance; ++i)
        frames(1);
    ASSERT_TRUE(RosterInfoPopup::Instance);
    // The popup exists before it has been shown for long, so twenty more frames run before the
    // picture is taken.
    frames(20);

    const auto file = std::filesystem::current_path() / "tile-details.png";
    ASSERT_TRUE(window->saveScreenshot(file));
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    // RGBA32 fixes the byte order as red, green, blue, alpha on every platform, which the row[x *
    // 4] indexing below relies on. The conversion makes a new surface, so the loaded one can be
    // freed at once.
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // Returns the highest mean of red, green and blue in the rectangle, from 0 to 1. The rectangle
    // counts y from the bottom but surface rows start at the top, so in a picture 100 pixels high
    // y = 0 reads row 99. The rectangle must lie inside the picture.
    auto brightest = [&](const Rect& r) {
        float best = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
            const auto* row =
                static_cast<const Uint8*>(picture->pixels) + (picture->h - 1 - y) * picture->pitch;
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                best = std::max(best, (row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2]) / (3 * 255.0f));
        }
        return best;
    };
    const RosterDetailInformation& info = *RosterInfoPopup::Instance->detailInformation;
    // The brightest pixel is used and not an average because glyphs cover only part of the
    // rectangle. Above 0.8 means that one pixel's three channels add up to more than 612 of 765.
    EXPECT_GT(brightest(screenRect(*info.nameTxt->gameObject().rectTransform())), 0.8f)
        << "the player's name is drawn in white";
    EXPECT_GT(brightest(screenRect(*info.tromoIdTxt->gameObject().rectTransform())), 0.8f)
        << "the copy's id is drawn";
    SDL_FreeSurface(picture);
}

} // namespace
