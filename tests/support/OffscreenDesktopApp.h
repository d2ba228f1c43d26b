#pragma once

#include "app/BuildSettings.h"
#include "data/PlayerPrefConstants.h"
#include "host/AppHost.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopVideoDecoder.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/store/Preferences.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace tromo::testing {

// The whole app drawn by the desktop front end in an offscreen window, offline, on a fixed seed and a
// virtual 30 frames a second, with a data folder of its own that goes with it.
struct OffscreenDesktopApp {
    // `camera`, as tromo-hvl --camera takes it; with a synthetic one, `tracker` may ask for exact poses.
    explicit OffscreenDesktopApp(const std::string& name, std::optional<std::string> camera = std::nullopt,
                                 AppOptions::Tracker tracker = AppOptions::Tracker::Image) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::Log::setSink([](platform::LogLevel, std::string_view) {});
        dataDir = std::filesystem::temp_directory_path() / ("tromo-" + name + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dataDir);
        BuildSettings::install(BuildSettings{});
        window = std::make_unique<platform::DesktopWindow>(platform::DesktopWindow::Options{"test", 960});
        videoPictures = platform::VideoDecoder::install(videos);
        AppOptions options;
        options.contentDir = TROMO_CONTENT_DIR;
        options.dataDir = dataDir;
        options.randomSeed = 1; // pictures that repeat
        options.camera = std::move(camera);
        options.tracker = tracker;
        host = std::make_unique<AppHost>(options, [] {
            return std::make_unique<platform::DesktopDevice>(platform::NetworkReachability::NotReachable);
        });
        renderer = std::make_unique<platform::UiRenderer>(window->renderer());
    }
    ~OffscreenDesktopApp() {
        renderer.reset();
        host.reset();
        window.reset();
        platform::Log::setSink({});
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    OffscreenDesktopApp(const OffscreenDesktopApp&) = delete;
    OffscreenDesktopApp& operator=(const OffscreenDesktopApp&) = delete;

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->pumpEvents(host->engine());
            window->beginFrame(host->engine());
            host->tick(1.0f / 30);
            renderer->draw(window->canvasWidth(), window->canvasHeight(), host->engine().clock().unscaledTime);
            window->present();
        }
    }
    bool framesUntil(const std::function<bool()>& done, int most = 600) {
        for (int i = 0; i < most && !done(); ++i)
            frames(1);
        return done();
    }
    // Runs frames until the named scene is the active one.
    bool framesUntilScene(const std::string& name, int most = 900) {
        return framesUntil(
            [&] {
                const platform::Scene* scene = host->engine().activeScene();
                return scene && scene->name() == name;
            },
            most);
    }
    // Launches the app as one that has shown its intro before, and runs it to "Login".
    bool launchPastIntro() {
        host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
        host->launch();
        return framesUntilScene("Login");
    }
    // The last frame as RGBA pixels (the caller frees it), saved as `name` in the data folder first; none
    // when it cannot be written or read.
    SDL_Surface* shot(const std::string& name) {
        const auto file = dataDir / name;
        if (!window->saveScreenshot(file))
            return nullptr;
        SDL_Surface* loaded = IMG_Load(file.c_str());
        SDL_Surface* pixels = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
        return pixels;
    }

    std::filesystem::path dataDir;
    // Clips are decoded as in a screenshot run: each picture waited for, the same every time.
    platform::DesktopVideoDecoder videos{TROMO_CONTENT_DIR, platform::WaitForFrames::Yes};
    platform::Subscription videoPictures;
    std::unique_ptr<platform::DesktopWindow> window;
    std::unique_ptr<AppHost> host;
    std::unique_ptr<platform::UiRenderer> renderer;
};

} // namespace tromo::testing
