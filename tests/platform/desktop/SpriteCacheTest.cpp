/*
 * Checks how the desktop renderer's sprite cache fills, ages out and keeps to a limit, using the
 * pictures listed in the content catalogue. The fixture loads the content, opens an offscreen
 * window and builds one 40 by 40 image per picture entry under a canvas. The test then switches
 * images on or off, runs whole frames and reads the cache size after each step. The renderer is
 * built on the window's own renderer, so it is made after the window and released before it.
 */
#include "platform/content/ContentCatalogue.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTypes.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace tromo::platform;

namespace {

// The project's pictures as sprites of a column of images, drawn by the desktop renderer offscreen.
struct SpriteCache : ::testing::Test {
    SpriteCache() {
        // Has to be set before the window is made below, because SDL reads the driver name when
        // its video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::setSink([](LogLevel, std::string_view) {});
        registerUiTypes();
        auto ready = content.initialize();
        // Gives the load at most five ticks, so one that never completes fails the expectation
        // below instead of hanging the run.
        for (int i = 0; i < 5 && !ready.isDone(); ++i)
            engine.tick(0.1f);
        EXPECT_TRUE(ready.succeeded());
        window = std::make_unique<DesktopWindow>(DesktopWindow::Options{"test", 320});
        renderer = std::make_unique<UiRenderer>(window->renderer());
        GameObject& canvas = GameObject::Create("Canvas", nullptr, TransformKind::Rect);
        canvas.AddComponent<Canvas>();
        const auto catalogue =
            nlohmann::json::parse(std::ifstream(std::string(TROMO_CONTENT_DIR) + "/catalog.json"));
        for (const auto& entry : catalogue["entries"]) {
            if (entry["kind"] != "picture")
                continue;
            GameObject& picture = GameObject::Create(entry["key"], &canvas, TransformKind::Rect);
            picture.rectTransform()->sizeDelta = {40, 40};
            picture.AddComponent<Image>().sprite = entry["key"];
            pictures.push_back(&picture);
        }
    }
    ~SpriteCache() override {
        renderer.reset();
        window.reset();
        Log::setSink({});
    }
    void drawFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            window->beginFrame(engine);
            engine.tick(1 / 30.0f);
            renderer->draw(window->canvasWidth(), window->canvasHeight(), 0);
            window->present();
        }
    }
    void show(bool on) {
        for (GameObject* picture : pictures)
            picture->SetActive(on);
    }

    Engine engine;
    ContentCatalogue content{TROMO_CONTENT_DIR};
    // Holds a pointer to content, so it is declared after it and is therefore destroyed first.
    ScopedServices installed{[this] {
        Services s = services();
        s.content = &content;
        return s;
    }()};
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<UiRenderer> renderer;
    std::vector<GameObject*> pictures;
};

} // namespace

TEST_F(SpriteCache, PicturesNotDrawnForAWhileAreLetGoAndTheCacheStaysWithinItsLimit) {
    // Twelve pictures are enough to overfill the limit of 8 set later and still leave four to draw
    // on their own.
    ASSERT_GE(pictures.size(), 12u);
    drawFrames(1);
    EXPECT_EQ(renderer->cachedSprites(), pictures.size()) << "every picture drawn is kept";

    show(false);
    // Stops one frame short of the threshold; the two frames after it carry the count just past
    // it.
    drawFrames(static_cast<int>(UiRenderer::kUnusedFrames) - 1);
    EXPECT_EQ(renderer->cachedSprites(), pictures.size()) << "kept for a while in case it comes back";
    drawFrames(2);
    EXPECT_EQ(renderer->cachedSprites(), 0u) << "let go once it has not been drawn for a while";

    renderer->setSpriteLimit(8);
    show(true);
    drawFrames(1);
    EXPECT_EQ(renderer->cachedSprites(), 8u);
    // The last ones drawn stay: the pictures at the end of the column are drawn again from the cache.
    for (std::size_t i = 0; i + 4 < pictures.size(); ++i)
        pictures[i]->SetActive(false);
    // With twelve pictures, 0 to 7 are now hidden and 8 to 11 drawn. The count stays at 8 because
    // the entries not drawn have been idle for a single frame only.
    drawFrames(1);
    EXPECT_EQ(renderer->cachedSprites(), 8u);
}
