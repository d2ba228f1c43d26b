#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UiTypes.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace tromo::platform;

namespace {

// Pixels in memory, as a camera picture is: two pixels side by side, or one grey one.
struct MemoryTexture final : Texture {
    std::vector<std::uint8_t> bytes;
    int w = 2, h = 1, channels = 3;
    long version = 0;
    int width() const override { return w; }
    int height() const override { return h; }
    std::optional<TexturePixels> pixels() const override {
        return TexturePixels{bytes.data(), w, h, channels, version};
    }
};

struct RawImageDrawing : ::testing::Test {
    RawImageDrawing() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::setSink([](LogLevel, std::string_view) {});
        registerUiTypes();
        window = std::make_unique<DesktopWindow>(DesktopWindow::Options{"test", 640});
        renderer = std::make_unique<UiRenderer>(window->renderer());
        GameObject& canvas = GameObject::Create("Canvas", nullptr, TransformKind::Rect);
        canvas.AddComponent<Canvas>();
        GameObject& picture = GameObject::Create("Picture", &canvas, TransformKind::Rect);
        picture.rectTransform()->stretchToParent();
        image = &picture.AddComponent<RawImage>();
    }
    ~RawImageDrawing() override {
        renderer.reset();
        window.reset();
        Log::setSink({});
        std::error_code ignored;
        std::filesystem::remove(shotFile, ignored);
    }
    // The colour at a fraction of the window's width, half way up, after one drawn frame.
    SDL_Color colourAt(float across) {
        window->beginFrame(engine);
        engine.tick(1 / 30.0f);
        renderer->draw(window->canvasWidth(), window->canvasHeight(), 0);
        window->present();
        EXPECT_TRUE(window->saveScreenshot(shotFile));
        SDL_Surface* loaded = IMG_Load(shotFile.c_str());
        SDL_Surface* s = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
        SDL_Color c{0, 0, 0, 0};
        if (s) {
            const auto* p = static_cast<const Uint8*>(s->pixels) + (s->h / 2) * s->pitch +
                            static_cast<int>(across * static_cast<float>(s->w)) * 4;
            c = {p[0], p[1], p[2], p[3]};
            SDL_FreeSurface(s);
        }
        return c;
    }

    Engine engine;
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<UiRenderer> renderer;
    RawImage* image = nullptr;
    std::filesystem::path shotFile =
        std::filesystem::temp_directory_path() / ("tromo-rawimage-" + std::to_string(getpid()) + ".png");
};

} // namespace

TEST_F(RawImageDrawing, APictureInMemoryIsDrawnAndRedrawnWhenItChanges) {
    auto texture = std::make_shared<MemoryTexture>();
    texture->bytes = {255, 0, 0, 0, 0, 255}; // red, then blue
    image->texture = texture;
    SDL_Color left = colourAt(0.25f), right = colourAt(0.75f);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 50);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 50);

    // New pixels under the same version are not uploaded again; a new version is.
    texture->bytes = {0, 255, 0, 0, 255, 0};
    EXPECT_GT(colourAt(0.25f).r, 200) << "the same version keeps the uploaded picture";
    texture->version = 1;
    const SDL_Color green = colourAt(0.25f);
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r, 50);

    // A grey picture, one byte a pixel.
    auto grey = std::make_shared<MemoryTexture>();
    grey->w = 1;
    grey->channels = 1;
    grey->bytes = {128};
    image->texture = grey;
    const SDL_Color mid = colourAt(0.5f);
    EXPECT_NEAR(mid.r, 128, 3);
    EXPECT_NEAR(mid.g, 128, 3);
    EXPECT_NEAR(mid.b, 128, 3);
}

TEST_F(RawImageDrawing, ACameraWithATargetTextureIsSeenInsideItsImageOnlyAndClearWhereItDrawsNothing) {
    // A blue panel over the left half of the screen, the image filling it; a red box in front of a camera
    // that draws into the image's texture, and no camera for the screen.
    GameObject& canvas = *image->gameObject().parent();
    GameObject& panel = GameObject::Create("Panel", &canvas, TransformKind::Rect);
    panel.rectTransform()->stretchToParent();
    panel.rectTransform()->anchorMax = {0.5f, 1};
    panel.AddComponent<Image>().color = {0, 0, 1, 1};
    image->gameObject().setParent(&panel);
    image->gameObject().rectTransform()->stretchToParent();

    GameObject& eye = GameObject::Create("Eye");
    Camera& camera = eye.AddComponent<Camera>();
    camera.targetTexture = std::make_shared<RenderTexture>(270, 960, 24);
    image->texture = camera.targetTexture;
    GameObject& box = GameObject::Create("Box");
    box.transform().localPosition = {0.3f, 0, 3};
    MeshRenderer& solid = box.AddComponent<MeshRenderer>();
    solid.mesh.size = {0.5f, 0.5f, 0.5f};
    auto red = std::make_shared<Material>();
    red->color = {1, 0, 0, 1};
    solid.setMaterial(red);
    EXPECT_EQ(Camera::main(), nullptr) << "a camera with a target texture is not the screen's";

    // The box lands at 0.81 of the texture's width, that is 0.40 of the screen's; drawn on the screen it
    // would be at 0.65.
    const SDL_Color inImage = colourAt(0.40f);
    EXPECT_GT(inImage.r, 100);
    EXPECT_LT(inImage.g, 40);
    EXPECT_LT(inImage.b, 40);
    const SDL_Color onScreen = colourAt(0.65f);
    EXPECT_LT(onScreen.r, 40) << "the camera does not draw on the screen";
    const SDL_Color beside = colourAt(0.05f);
    EXPECT_GT(beside.b, 200) << "the panel shows where the camera drew nothing";
    EXPECT_LT(beside.r, 40);
    EXPECT_GE(camera.targetTexture->frame, 0);
}
