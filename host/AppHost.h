#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/net/HttpClient.h"
#include "platform/store/Preferences.h"
#include "platform/store/SecureStore.h"
#include "platform/vision/CameraSources.h"
#include "platform/vision/TargetTracker.h"

namespace tromo::platform {
class DesktopShareSheet;
class ScopedShareServices;
class ScreenCapture;
class ViewCapture;
} // namespace tromo::platform

namespace tromo {

struct AppOptions {
    std::filesystem::path contentDir;
    // Where stored state lives; none keeps everything in memory for the length of the run.
    std::optional<std::filesystem::path> dataDir;
    // Seed of the shared random generator (tromo-hvl --seed), for a run that must repeat; none draws
    // one from the system, so that the visible random choices differ from run to run.
    std::optional<unsigned> randomSeed;
    // Answer the app's download questions with yes (tromo-hvl --yes), for runs with nobody to tap.
    bool assumeYes = false;
    // Where the secure store's sealing key lives besides its key file. The app asks the desktop's Secret
    // Service; tests keep to the key file, so that they never touch a real keyring.
    enum class KeyKeeper { KeyFileOnly, SecretService };
    KeyKeeper keyKeeper = KeyKeeper::KeyFileOnly;
    // Frames on a virtual clock run far faster than the network answers; such runs let each frame wait
    // up to this long for transfers in flight. A front end with real-time frames gives 0.
    int networkWaitMs = 33;
    // Makes the HTTP client once the engine exists; none: libcurl, letting each frame wait for the
    // network while requests are in flight, as the headless front end's virtual clock needs.
    std::function<std::unique_ptr<platform::HttpClient>()> makeHttp;
    // The camera source, named as `--camera` names it ("" is the device's own back camera); none: no camera.
    std::optional<std::string> camera;
    // Frames of files come by the engine's clock; a window with real-time frames gives RealTime.
    platform::FramePacing cameraPacing = platform::FramePacing::Clocked;
    // What recognises the tiles in a run with a camera: the image-target tracker over the datasets, or,
    // for a synthetic camera, the scene's own exact poses (tests that measure distances between tiles).
    enum class Tracker { Image, ExactPoses };
    Tracker tracker = Tracker::Image;
};

// One run of the app: the engine, the platform services it is given, the content catalogue and the
// registered component types. Front ends own one and drive its frames.
class AppHost {
public:
    // Devices may need the running engine, so the host makes its device once the engine exists.
    using DeviceFactory = std::function<std::unique_ptr<platform::Device>()>;
    AppHost(AppOptions options, const DeviceFactory& makeDevice);
    ~AppHost();
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    // Opens the start-up scene once the content catalogue is ready.
    void launch();
    void tick(float deltaTime) { engine_.tick(deltaTime); }

    platform::Engine& engine() { return engine_; }
    platform::Device& device() { return *device_; }
    platform::Preferences& preferences() { return *preferences_; }
    platform::SecureStore& secureStore() { return *secureStore_; }
    platform::ContentCatalogue& content() { return *content_; }
    platform::HttpClient& http() { return *http_; }
    platform::CameraSource* camera() { return camera_.get(); }
    // The front end that can read back its screen installs it here; the headless run has none.
    void setScreenCapture(platform::ScreenCapture* screen);
    // The front end that draws the world installs its read-back of it here, for recordings of the AR view.
    void setViewCapture(platform::ViewCapture* view);

    static void registerTypes();

private:
    void openCamera(const AppOptions& options);

    platform::Engine engine_;
    std::unique_ptr<platform::Device> device_;
    std::unique_ptr<platform::Preferences> preferences_;
    std::unique_ptr<platform::SecureStore> secureStore_;
    // Before the catalogue, which sends through it: destroyed after it.
    std::unique_ptr<platform::HttpClient> http_;
    std::unique_ptr<platform::ContentCatalogue> content_;
    std::unique_ptr<platform::CameraSource> camera_;
    // The tiles' tracker when the run has a camera; after the camera, which feeds it, so destroyed first.
    std::unique_ptr<platform::TargetTracker> tracker_;
    std::unique_ptr<platform::ScopedServices> services_;
    std::unique_ptr<platform::DesktopShareSheet> shareSheet_;
    std::unique_ptr<platform::ScopedShareServices> shareServices_;
    // The cloud services' default app for this run, installed as long as the host lives.
    platform::Subscription cloudApp_;
    // Points the GIF encoder, once its scene has made it, at the run's cache folder.
    platform::Subscription gifFolder_;
};

} // namespace tromo
