// The desktop front end's costs: drawing one frame of the Home scene offscreen at 1080 x 1920, one frame of
// an AR view (a camera picture and eight figures with their level texts), and one pointer press and
// release raycast through a screen of 2,000 UI objects.

#include "host/AppHost.h"
#include "app/BuildSettings.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopViewCapture.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <benchmark/benchmark.h>

#include "bench/UiListScreen.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace tromo;
using namespace tromo::platform;

namespace {

void BM_RenderHomeFrameOffscreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::setSink([](LogLevel, std::string_view) {});
    BuildSettings::install(BuildSettings{});
    DesktopWindow window({"bench", 960});
    if (!window.isOpen()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    AppOptions options;
    options.contentDir = TROMO_CONTENT_DIR;
    options.randomSeed = 1; // the same frame in every run
    AppHost host(options, [] { return std::make_unique<DesktopDevice>(NetworkReachability::NotReachable); });
    UiRenderer renderer(window.renderer());
    host.content().initialize();
    for (int i = 0; i < 2; ++i)
        host.tick(1.0f / 30);
    host.content().loadScene("Home", LoadSceneMode::Single);
    for (int i = 0; i < 30; ++i) {
        window.beginFrame(host.engine());
        host.tick(1.0f / 30);
        renderer.draw(window.canvasWidth(), window.canvasHeight(), 0);
    }
    for (auto _ : state) {
        window.beginFrame(host.engine());
        renderer.draw(window.canvasWidth(), window.canvasHeight(), 0);
        SDL_RenderFlush(window.renderer());
    }
    state.counters["graphics"] = static_cast<double>(collectUiDrawList().size());
    Log::setSink({});
}
BENCHMARK(BM_RenderHomeFrameOffscreen)->Unit(benchmark::kMillisecond);


// A camera frame that changes every frame, as a live camera's does.
struct LiveCameraPicture final : Texture {
    std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(640 * 480 * 3, 90);
    long version = 0;
    int width() const override { return 640; }
    int height() const override { return 480; }
    std::optional<TexturePixels> pixels() const override { return TexturePixels{rgb.data(), 640, 480, 3, version}; }
};

GameObject* spawnTemplate(AppHost& host, const std::string& key) {
    auto load = host.content().load<PrefabAsset>(key);
    for (int i = 0; i < 60 && !load.isDone(); ++i)
        host.tick(1.0f / 30);
    GameObject* object = load.succeeded() ? Instantiate(load.result()->prefab) : nullptr;
    load.release();
    return object;
}

// One AR frame at 1080 x 1920: the camera picture uploaded and drawn, eight figures of the content pack
// standing on a table of tiles in front of the camera, each with its level text, lit by the scene's
// light; the frame is read back so the renderer has finished it. The first argument 0 draws through the
// window's usual renderer (OpenGL on Mesa's software rasteriser here), 1 through SDL's own software
// renderer; the second argument 1 also reads the world layer back in every frame, as a GIF recording asks
// for it (at most once a frame), 0 leaves it unasked, as in every frame while nothing records.
void BM_RenderARFrameOffscreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, state.range(0) == 1 ? "software" : "");
    Log::setSink([](LogLevel, std::string_view) {});
    BuildSettings::install(BuildSettings{});
    DesktopWindow window({"bench", 960});
    if (!window.isOpen()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window.renderer(), &info);
    AppOptions options;
    options.contentDir = TROMO_CONTENT_DIR;
    options.randomSeed = 1;
    AppHost host(options, [] { return std::make_unique<DesktopDevice>(NetworkReachability::NotReachable); });
    UiRenderer renderer(window.renderer());
    DesktopViewCapture world;
    renderer.setViewCapture(&world);
    const bool recording = state.range(1) == 1;
    host.content().initialize();
    for (int i = 0; i < 2; ++i)
        host.tick(1.0f / 30);

    GameObject& eye = GameObject::Create("AR Camera");
    auto picture = std::make_shared<LiveCameraPicture>();
    Camera& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = 60;
    camera.backgroundTexture = picture;
    // Looking down at the table, as a phone held over the tiles does.
    eye.transform().localPosition = {0, 4, -5};
    eye.transform().localRotation = Quaternion::Euler(35, 0, 0);
    GameObject& sun = GameObject::Create("Sun");
    sun.transform().localRotation = Quaternion::Euler(50, -30, 0);
    sun.AddComponent<Light>();
    const char* players[] = {"Zion Hart",   "Marcus Vale", "Amari Wells", "Avery Brooks",
                             "Andre Mbeki", "Caleb Monroe", "Cole Whitaker", "Dante Okafor"};
    for (int i = 0; i < 8; ++i) {
        GameObject* figure = spawnTemplate(host, players[i]);
        if (!figure) {
            state.SkipWithError("a figure template did not load");
            return;
        }
        figure->transform().localPosition = {static_cast<float>(i % 4) * 1.6f - 2.4f, 0,
                                             static_cast<float>(i / 4) * 2.2f};
        figure->transform().localRotation = Quaternion::Euler(0, 180, 0);
        GameObject& level = GameObject::Create("Level", figure);
        level.transform().localPosition = {0, 2.5f, 0};
        auto& text = level.AddComponent<TextMesh>();
        text.text = "ALL-STAR";
    }
    for (int i = 0; i < 5; ++i) {
        window.beginFrame(host.engine());
        host.tick(1.0f / 30);
        renderer.draw(window.canvasWidth(), window.canvasHeight(), 0);
    }
    Uint32 corner = 0;
    const SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        ++picture->version;
        window.beginFrame(host.engine());
        host.tick(1.0f / 30);
        if (recording)
            benchmark::DoNotOptimize(world.takeView());
        renderer.draw(window.canvasWidth(), window.canvasHeight(), 0);
        SDL_RenderReadPixels(window.renderer(), &one, SDL_PIXELFORMAT_RGBA32, &corner, 4);
        benchmark::DoNotOptimize(corner);
    }
    state.SetLabel(info.name ? info.name : "");
    state.counters["solids"] = renderer.scene().lastFrame().solids;
    state.counters["triangles"] = renderer.scene().lastFrame().triangles;
    state.counters["texts"] = renderer.scene().lastFrame().texts;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    Log::setSink({});
}
BENCHMARK(BM_RenderARFrameOffscreen)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void BM_PointerPressOverUiObjects(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    Engine engine;
    tromo::bench::buildListScreen(static_cast<int>(state.range(0)));
    engine.tick(1.0f / 60);
    for (auto _ : state) {
        // One press and its release over the middle of the screen: two raycasts and the handlers they find.
        engine.input().queuePointer({0, {540, 960}, PointerPhase::Down});
        engine.input().queuePointer({0, {540, 960}, PointerPhase::Up});
        engine.tick(1.0f / 60);
    }
    Log::setSink({});
}
BENCHMARK(BM_PointerPressOverUiObjects)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
