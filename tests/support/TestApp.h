#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/AppHost.h"
#include "platform/engine/Engine.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/net/ScriptedHttpClient.h"

namespace tromo::testing {

// The whole app on the headless platform, driven frame by frame from a test.
class TestApp {
public:
    struct Options {
        bool offline = false;
        // Stored state lives here; empty makes a fresh folder that is removed afterwards.
        std::filesystem::path dataDir;
        // Open the start-up scene at once, as the app does at launch.
        bool launch = true;
        // The content pack; empty is the project's own.
        std::filesystem::path contentDir;
        // Answer the app's download questions with yes (as tromo-hvl --yes); false leaves them for a tap.
        bool assumeYes = true;
        // Talk HTTP for real (libcurl), as against a devstack; otherwise every request goes to the
        // scripted client, which stands in for the content host with the content pack's own files.
        bool realHttp = false;
        // Tests keep a fixed seed, so that their random choices repeat from run to run; none seeds the
        // shared generator from the system, as the app does without --seed.
        std::optional<unsigned> randomSeed = 1;
        // The camera source, as tromo-hvl --camera takes it; none: no camera.
        std::optional<std::string> camera;
        // With a synthetic camera, ExactPoses reports the scene's own poses in place of the image tracker's.
        AppOptions::Tracker tracker = AppOptions::Tracker::Image;
    };

    TestApp();
    explicit TestApp(Options options);
    ~TestApp();

    static constexpr float kStep = 1.0f / 30.0f;

    void step(int frames = 1);
    void advance(float seconds);
    // Steps until the condition holds; false when it still does not after `maxSeconds` of app time.
    bool runUntil(const std::function<bool()>& condition, float maxSeconds = 60);
    bool runUntilScene(std::string_view name, float maxSeconds = 60);
    // Runs the start-up and, on a first launch, the intro, until "Login" or "Home" is showing.
    bool reachHomeOrLogin(float maxSeconds = 60);

    // Taps the middle of the active object at `path` (a name, or a path such as "Canvas/Panel/OK").
    // False when there is no such object or something else covers the spot.
    bool click(std::string_view path);
    // Focuses the input field at `path` and types the text.
    bool type(std::string_view path, std::string_view text);
    // Presses and releases the back key over three frames.
    void pressBack();

    platform::GameObject* object(std::string_view path) const;
    template <class T>
    T* find() const {
        return engine().FindObjectOfType<T>();
    }
    template <class T>
    std::vector<T*> findAll() const {
        return engine().FindObjectsOfType<T>();
    }
    // The text shown by the Text component of the object at `path`, or empty.
    std::string textAt(std::string_view path) const;

    std::string activeSceneName() const;
    const std::vector<std::string>& logLines() const { return log_; }
    bool logged(std::string_view fragment) const;
    // The index of the first log line containing the fragment, or -1.
    int logIndex(std::string_view fragment) const;

    platform::Engine& engine() const { return host_->engine(); }
    platform::HeadlessDevice& device() const { return *device_; }
    // The scripted HTTP client, or null when the app talks HTTP for real.
    platform::ScriptedHttpClient* http() const { return http_; }
    platform::Preferences& preferences() const { return host_->preferences(); }
    AppHost& host() const { return *host_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    std::filesystem::path dataDir_;
    bool ownsDataDir_ = false;
    std::vector<std::string> log_;
    platform::HeadlessDevice* device_ = nullptr;
    platform::ScriptedHttpClient* http_ = nullptr;
    std::unique_ptr<AppHost> host_;
};

} // namespace tromo::testing
