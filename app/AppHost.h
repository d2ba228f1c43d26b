#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/store/SecureStore.h"

namespace tromo {

struct AppOptions {
    std::filesystem::path contentDir;
    // Where stored state lives; none keeps everything in memory for the length of the run.
    std::optional<std::filesystem::path> dataDir;
    unsigned randomSeed = 1;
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

    static void registerTypes();

private:
    platform::Engine engine_;
    std::unique_ptr<platform::Device> device_;
    std::unique_ptr<platform::Preferences> preferences_;
    std::unique_ptr<platform::SecureStore> secureStore_;
    std::unique_ptr<platform::ContentCatalogue> content_;
    std::unique_ptr<platform::ScopedServices> services_;
};

} // namespace tromo
