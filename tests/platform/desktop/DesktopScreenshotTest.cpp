#include "host/AppHost.h"
#include "app/BuildSettings.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include "tests/support/OffscreenDesktopApp.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace tromo;
using namespace tromo::platform;

namespace {

// The desktop front end without a display: an offscreen window showing the app, which opens a scene
// straight from the content pack.
struct OffscreenApp : ::testing::Test, tromo::testing::OffscreenDesktopApp {
    OffscreenApp() : OffscreenDesktopApp("desktop-test") {}


};

struct Picture {
    SDL_Surface* surface = nullptr;
    explicit Picture(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface); }
    // A pixel by the app's screen coordinates (origin at the lower-left corner).
    SDL_Color at(Vector2 p) const {
        const int x = static_cast<int>(p.x), y = surface->h - 1 - static_cast<int>(p.y);
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    }
};

bool near(SDL_Color a, SDL_Color b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// How many pixels of the rectangle have this colour.
int countColour(const Picture& picture, Rect r, SDL_Color colour, int tolerance = 40) {
    int n = 0;
    for (float y = r.y + 1; y < r.y + r.height - 1; y += 2) {
        for (float x = r.x + 1; x < r.x + r.width - 1; x += 2)
            n += near(picture.at({x, y}), colour, tolerance) ? 1 : 0;
    }
    return n;
}

} // namespace

TEST_F(OffscreenApp, TheLoginScreenIsDrawnWhereItsLayoutPutsIt) {
    host->content().initialize();
    frames(2);
    host->content().loadScene("Login", LoadSceneMode::Single);
    frames(15);
    ASSERT_EQ(window->canvasWidth(), 1080);
    ASSERT_EQ(window->canvasHeight(), 1920);

    const auto file = dataDir / "login.png";
    ASSERT_TRUE(window->saveScreenshot(file));
    Picture picture(file);
    ASSERT_NE(picture.surface, nullptr);
    ASSERT_EQ(picture.surface->w, 1080);
    ASSERT_EQ(picture.surface->h, 1920);

    // Not blank: the background, the buttons and text give many colours.
    std::set<Uint32> colours;
    for (float y = 0; y < 1920; y += 7) {
        for (float x = 0; x < 1080; x += 7) {
            const SDL_Color c = picture.at({x, y});
            colours.insert(static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b);
        }
    }
    EXPECT_GT(colours.size(), 20u);

    GameObject* button = host->engine().Find("Canvas/PreLoginPane/TryARButton");
    GameObject* label = host->engine().Find("Canvas/PreLoginPane/TryARButton/Label");
    GameObject* logo = host->engine().Find("Canvas/Logo");
    ASSERT_TRUE(button && label && logo);
    const Rect buttonRect = screenRect(*button->rectTransform());
    // Offline the welcome pane offers the AR view alone. The button's own colour left and right of its
    // label, and the label's white letters in its middle.
    const SDL_Color face{0x24, 0x36, 0x4F, 0xFF};
    EXPECT_TRUE(near(picture.at({buttonRect.x + buttonRect.width * 0.12f, buttonRect.center().y}), face));
    EXPECT_TRUE(near(picture.at({buttonRect.x + buttonRect.width * 0.88f, buttonRect.center().y}), face));
    const Text& caption = *label->GetComponent<Text>();
    const float captionWidth = caption.preferredWidth(); // measured with the real font now
    EXPECT_GT(captionWidth, 80);
    const Rect letters{buttonRect.center().x - captionWidth / 2, buttonRect.center().y - 20, captionWidth,
                       40};
    const SDL_Color ink{0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_GT(countColour(picture, letters, ink), 40);
    EXPECT_EQ(countColour(picture, {buttonRect.x + 8, buttonRect.y + 8, 60, buttonRect.height - 16}, ink), 0);

    // The white logo text in its box, and none of it below the box.
    const Rect logoRect = screenRect(*logo->rectTransform());
    EXPECT_GT(countColour(picture, logoRect, {255, 255, 255, 255}), 200);
    EXPECT_EQ(countColour(picture, {logoRect.x, logoRect.y - 120, logoRect.width, 100}, {255, 255, 255, 255}),
              0);
}

TEST_F(OffscreenApp, TheHomeScreenShowsItsFirstPageAndTheBarBelowIt) {
    host->content().initialize();
    frames(2);
    host->content().loadScene("Home", LoadSceneMode::Single);
    frames(20);

    // TROMO_HOME_SHOT=FILE keeps the picture, to look at the screen after a change of its layout.
    const auto file = std::getenv("TROMO_HOME_SHOT") ? std::filesystem::path(std::getenv("TROMO_HOME_SHOT"))
                                                     : dataDir / "home.png";
    ASSERT_TRUE(window->saveScreenshot(file));
    Picture picture(file);
    ASSERT_NE(picture.surface, nullptr);

    // The register button in orange with its dark caption; the featured picture drawn in its frame.
    GameObject* button = host->engine().Find("Canvas/Pages/Strip/HomePage/RegisterButton");
    GameObject* featured = host->engine().Find("Canvas/Pages/Strip/HomePage/Featured/Strip/FeaturedCard/Glow/Picture");
    GameObject* bar = host->engine().Find("Canvas/NavigationBar/HomeButton");
    GameObject* market = host->engine().Find("Canvas/Pages/Strip/MarketPage/Panel");
    ASSERT_TRUE(button && featured && bar && market);
    const Rect buttonRect = screenRect(*button->rectTransform());
    const SDL_Color orange{0xFF, 0x7A, 0x1A, 0xFF};
    EXPECT_TRUE(near(picture.at({buttonRect.x + buttonRect.width * 0.08f, buttonRect.center().y}), orange));
    EXPECT_GT(countColour(picture, buttonRect, {0x0E, 0x1A, 0x2B, 0xFF}), 40);
    const Rect pictureRect = screenRect(*featured->rectTransform());
    std::set<Uint32> colours;
    for (float y = pictureRect.y + 2; y < pictureRect.y + pictureRect.height - 2; y += 5) {
        for (float x = pictureRect.x + 2; x < pictureRect.x + pictureRect.width - 2; x += 5) {
            const SDL_Color c = picture.at({x, y});
            colours.insert(static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b);
        }
    }
    EXPECT_GT(colours.size(), 30u);
    // The active item of the bar is orange; the market page waits off screen to the right.
    const Rect barRect = screenRect(*bar->rectTransform());
    EXPECT_TRUE(near(picture.at({barRect.x + 10, barRect.y + 10}), orange));
    EXPECT_GE(screenRect(*market->rectTransform()).x, 1080);
}

TEST(DesktopDevice, OpensOnlyWebAndMailLinks) {
    EXPECT_TRUE(DesktopDevice::isOpenableUrl("https://tesselon.example/pages/terms"));
    EXPECT_TRUE(DesktopDevice::isOpenableUrl("HTTP://tesselon.example"));
    EXPECT_TRUE(DesktopDevice::isOpenableUrl("mailto:support@tesselon.example"));
    EXPECT_FALSE(DesktopDevice::isOpenableUrl("file:///etc/passwd"));
    EXPECT_FALSE(DesktopDevice::isOpenableUrl("--help"));
    EXPECT_FALSE(DesktopDevice::isOpenableUrl("https://a.example/ x"));
    EXPECT_FALSE(DesktopDevice::isOpenableUrl("https://"));
}
