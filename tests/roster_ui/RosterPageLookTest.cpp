/*
 * Renders the roster page offscreen and compares pixels of the saved pictures with the colours the
 * items should have. The app is launched up to its "Login" scene, the sample roster is handed
 * straight to RosterManager, and the page prefab is built on a canvas of its own. The check runs
 * on the top of the grid and again on its end, adding to the same two counters. Frames have to run
 * before each picture is taken, as building, scrolling and drawing take effect in them.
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
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiLayout.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterItem.h"
#include "tests/roster_ui/SampleRoster.h"

#include "tests/support/OffscreenDesktopApp.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::OffscreenDesktopApp;

namespace {

// The roster page with the sample designs drawn by the desktop front end in an offscreen window, over
// the app past its start-up; the picture is kept beside the test as roster-page.png.
TEST(RosterPageLook, OwnedDesignsAreDrawnInTheirLevelColourAndTheOthersGreyed) {
    OffscreenDesktopApp app("roster-look");
    ASSERT_TRUE(app.window->isOpen()) << app.window->error();
    auto& window = app.window;
    auto& host = app.host;
    const auto frames = [&](int n) { app.frames(n); };
    host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host->preferences().setString(PlayerPrefConstants::TROMO_ID, "TR-0042");
    host->launch();
    // Start-up gets at most 900 frames, and the loop stops as soon as "Login" is active; the
    // manager asserted below must exist by then.
    for (int i = 0; i < 900; ++i) {
        frames(1);
        Scene* scene = host->engine().activeScene();
        if (scene && scene->name() == "Login")
            break;
    }
    ASSERT_NE(RosterManager::instance.get(), nullptr);
    AuthenticationManager::Instance->PreferredUsername = "Maya";
    // Given to the manager directly, without a sign-in or a server reply, and before the page is
    // built so that its items find their tiles.
    RosterManager::instance->setRosterResult(parseRecord<Roster>(tromo::testing::kPageRoster));

    // The page as the home screen holds it: on the app's navy ground.
    GameObject& canvas = GameObject::Create("RosterCanvas", nullptr, TransformKind::Rect);
    canvas.AddComponent<Canvas>().sortingOrder = 50;
    CanvasScaler& scaler = canvas.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1080, 1920};
    canvas.rectTransform()->stretchToParent();
    GameObject& ground = GameObject::Create("Ground", &canvas, TransformKind::Rect);
    ground.rectTransform()->stretchToParent();
    ground.AddComponent<Image>().color = *Color::fromHex("#0E1A2B");
    GameObject& holder = GameObject::Create("Page", &canvas, TransformKind::Rect);
    holder.rectTransform()->stretchToParent();
    // With stretched anchors sizeDelta is added to the parent's size: under a canvas 1920 units
    // high the holder is 1720 high and keeps the full width.
    holder.rectTransform()->sizeDelta = {0, -200};
    holder.rectTransform()->anchoredPosition = {0, 0};
    auto load = host->content().load<PrefabAsset>("RosterPage");
    for (int i = 0; i < 30 && !load.isDone(); ++i)
        frames(1);
    ASSERT_TRUE(load.succeeded()) << load.error().describe();
    auto* page = Instantiate(load.result()->prefab, &holder)->GetComponent<RosterHomeContentContainer>();
    for (int i = 0; i < 120 && (page->initCoroutine || page->gridItems().empty()); ++i)
        frames(1);
    frames(5);
    // With nothing in view the loop in check would compare no pixel at all.
    ASSERT_FALSE(page->itemsInView().empty());

    // The frame of an item: the few units between its edge and its inner panel, at mid height.
    auto check = [&](const std::filesystem::path& file, int& owned, int& greyed) {
        ASSERT_TRUE(window->saveScreenshot(file));
        SDL_Surface* loaded = IMG_Load(file.c_str());
        ASSERT_NE(loaded, nullptr);
        // RGBA32 puts the bytes in the order r, g, b, a on any machine, which the x * 4 indexing
        // below depends on. The conversion makes a new surface, so the loaded one can be freed.
        SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        auto at = [&](Vector2 p) {
            // Screen rects count y upwards from the bottom while picture rows run down from the
            // top: in a picture 1000 high, y 0 is row 999.
            const int x = static_cast<int>(p.x), y = picture->h - 1 - static_cast<int>(p.y);
            const auto* row = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch;
            return Color{row[x * 4] / 255.0f, row[x * 4 + 1] / 255.0f, row[x * 4 + 2] / 255.0f, 1};
        };
        // Each channel may be off by just under 0.03, about 7 steps of 255.
        auto near = [](Color a, Color b) {
            return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
        };
        for (RosterItem* item : page->itemsInView()) {
            const Rect r = screenRect(*item->gameObject().rectTransform());
            // The rows kept ready above and below the list are off the screen.
            if (r.y < 0 || r.y + r.height > static_cast<float>(picture->h))
                continue;
            // Scales 3 units of a 320-unit item to its drawn width: an item 160 pixels wide is
            // sampled 1.5 pixels in.
            const Color frame = at({r.x + 3 * r.width / 320, r.center().y});
            if (!item->tiles.empty()) {
                ++owned;
                EXPECT_TRUE(near(frame, RosterManager::instance->getColorByLevel(item->Level())))
                    << item->gameObject().name();
            } else {
                ++greyed;
                EXPECT_TRUE(near(frame, item->backgroundColor)) << item->gameObject().name();
            }
        }
        SDL_FreeSurface(picture);
    };
    // Shared by both checks, so the second adds to the first and an item drawn in both pictures
    // counts twice.
    int owned = 0, greyed = 0;
    check(std::filesystem::current_path() / "roster-page.png", owned, greyed);
    EXPECT_GT(owned, 5) << "the top of the grid shows the demo and owned designs";
    page->scrollRect->setVerticalNormalizedPosition(0);
    frames(3);
    check(std::filesystem::current_path() / "roster-page-end.png", owned, greyed);
    EXPECT_GT(greyed, 5) << "the end of the grid shows the designs not owned";

}

} // namespace
