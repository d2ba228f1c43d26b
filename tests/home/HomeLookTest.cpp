// The home screen as the desktop front end draws it, with an event and a notice up: the event's figures
// stand inside its display, drawn by the display's own camera over its panel.

#include "account/AuthenticationManager.h"
#include "app/SceneMgr.h"
#include "data/PlayerPrefConstants.h"
#include "home/EventManager.h"
#include "home/EventStageView.h"
#include "home/HomeVersusEvent.h"
#include "platform/clouddb/CloudValue.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/OffscreenDesktopApp.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::OffscreenDesktopApp;

namespace {

// The dereference needs a map, so plain has to be a JSON object; an array or a bare value would
// leave nothing to take the fields from.
CloudDocument eventDocument(const std::string& id, const nlohmann::json& plain) {
    CloudDocument document;
    document.id = id;
    document.fields = *CloudValue::fromPlainJson(plain).asMap();
    return document;
}

// A pixel of the frame by the app's screen coordinates (origin at the lower-left corner).
SDL_Color pixelAt(const SDL_Surface& frame, Vector2 p) {
    // Rows of the surface run from the top down, so y is turned over: in a frame 720 high, p.y = 0
    // reads row 719. Nothing is clamped, so the point has to lie inside the frame.
    const int x = static_cast<int>(p.x), y = frame.h - 1 - static_cast<int>(p.y);
    const auto* row = static_cast<const Uint8*>(frame.pixels) + y * frame.pitch;
    // Takes four bytes to a pixel with red first. The row start comes from the pitch, since rows
    // may be padded.
    return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], 255};
}

// Compares channel by channel and leaves alpha out. The limit is inclusive: against a red of 27,
// the default tolerance accepts 19 to 35.
bool near(SDL_Color a, SDL_Color b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST(HomeLook, TheVersusDisplayShowsItsFiguresInsideItsPanel) {
    OffscreenDesktopApp app("home-look");
    ASSERT_TRUE(app.window->isOpen()) << app.window->error();
    AppHost& host = *app.host;
    host.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host.launch();
    ASSERT_TRUE(app.framesUntil(
        [&] {
            const Scene* scene = host.engine().activeScene();
            return scene && scene->name() == "Login";
        },
        900));
    AuthenticationManager::Instance->PreferredUsername = "Maya";
    ASSERT_NE(EventManager::instance.get(), nullptr);
    // The snapshot is handed straight to the manager before "Home" is pushed, so the event is
    // known when the screen comes up. Its two players are what the wait below counts on.
    EventManager::instance->onSnapshot(
        {"Events",
         {eventDocument("spring", {{"type", "Home Menu"},
                                   {"title", "Spring Showdown"},
                                   {"description", "Two rivals, one court."},
                                   {"display", "HomeVersusEvent"},
                                   {"players", {"Ibrahim Diallo", "Quentin Reyes"}}})}});
    SceneMgr::instance->Push("Home", LoadSceneMode::Single);
    HomeVersusEvent* versus = nullptr;
    // The display is looked up afresh on each pass because the scene may not be there yet. The
    // size is checked before the indexing, and a position with children has its figure.
    ASSERT_TRUE(app.framesUntil([&] {
        versus = host.engine().FindObjectOfType<HomeVersusEvent>();
        return versus && versus->playerPositions.size() == 2 && versus->playerPositions[0] &&
               versus->playerPositions[1] && !versus->playerPositions[0]->children().empty() &&
               !versus->playerPositions[1]->children().empty();
    }));
    app.frames(10);

    const EventStageView* stage = versus->gameObject().GetComponent<EventStageView>();
    ASSERT_TRUE(stage && stage->stageCamera && stage->view);
    const Camera& camera = *stage->stageCamera;
    EXPECT_NE(Camera::main(), &camera) << "a camera that draws into a texture is not the screen's";
    ASSERT_TRUE(camera.targetTexture);
    EXPECT_EQ(stage->view->texture, camera.targetTexture);
    EXPECT_GE(camera.targetTexture->frame, 0) << "the desktop drew the camera's view";
    const Rect view = screenRect(*stage->view->gameObject().rectTransform());
    // Texture and display match pixel for pixel, which lets the figure check below add the
    // camera's point to the corner of the view without scaling.
    EXPECT_EQ(camera.targetTexture->width(), static_cast<int>(std::lround(view.width)));
    EXPECT_EQ(camera.targetTexture->height(), static_cast<int>(std::lround(view.height)));

    // Kept beside the test as home-events.png, to look at.
    EXPECT_TRUE(app.window->saveScreenshot(std::filesystem::current_path() / "home-events.png"));
    SDL_Surface* frame = app.shot("home-events.png");
    ASSERT_NE(frame, nullptr);
    const SDL_Color panel{0x1B, 0x2B, 0x44, 255};
    // The panel shows where no figure stands: beside the left one, at mid height.
    EXPECT_TRUE(near(pixelAt(*frame, {view.x + 20, view.center().y}), panel));
    EXPECT_TRUE(near(pixelAt(*frame, {view.x + view.width - 20, view.center().y}), panel));
    // Each figure is drawn where its camera sees it: most pixels of its middle are not the panel's.
    for (const auto& position : versus->playerPositions) {
        // One unit above the position's origin, so that the samples fall on the body and not at
        // its foot.
        const Vector3 middle = position->transform().position() + Vector3{0, 1.0f, 0};
        const Vector3 p = camera.WorldToScreenPoint(middle);
        // A depth of zero or less would put the point behind the camera, where its x and y mean
        // nothing.
        ASSERT_GT(p.z, 0);
        const Vector2 at{view.x + p.x, view.y + p.y};
        ASSERT_TRUE(view.contains(at)) << "the figure stands inside the display";
        int figure = 0, samples = 0;
        // Seven rows of five points make 35 samples, in a patch 60 pixels high and 20 wide.
        for (int dy = -30; dy <= 30; dy += 10) {
            for (int dx = -10; dx <= 10; dx += 5) {
                ++samples;
                // The tolerance is wider than for the bare panel, so a slightly shaded panel pixel
                // is not counted as figure.
                figure +=
                    near(pixelAt(*frame, {at.x + static_cast<float>(dx), at.y + static_cast<float>(dy)}),
                         panel, 20)
                        ? 0
                        : 1;
            }
        }
        // In whole numbers 35 * 3 / 4 is 26, so at least 27 samples must differ from the panel.
        EXPECT_GT(figure, samples * 3 / 4) << position->name();
    }
    SDL_FreeSurface(frame);
}

} // namespace
