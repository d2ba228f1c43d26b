#pragma once

namespace tromo::platform {

class Preferences;
class SecureStore;
class Device;
class ContentCatalogue;
class HttpClient;
class CameraSource;

// The platform services of the running app. The front end (desktop, headless, a test) owns the
// implementations and installs them for the length of a run; app code reaches them through services().
struct Services {
    Preferences* preferences = nullptr;
    SecureStore* secureStore = nullptr;
    Device* device = nullptr;
    ContentCatalogue* content = nullptr;
    HttpClient* http = nullptr;
    CameraSource* camera = nullptr; // none: the run has no camera at all
};

Services& services();

// Installs a set of services for the lifetime of this object and restores the previous set afterwards.
class ScopedServices {
public:
    explicit ScopedServices(Services installed) : previous_(services()) { services() = installed; }
    ~ScopedServices() { services() = previous_; }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services previous_;
};

} // namespace tromo::platform
