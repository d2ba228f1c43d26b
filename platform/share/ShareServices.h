#pragma once

#include <filesystem>

namespace tromo::platform {

class ShareSheet;
class ScreenCapture;
class ViewCapture;

// The capture and sharing services of a run, installed by the front end beside the engine's services.
struct ShareServices {
    ShareSheet* sheet = nullptr;     // none: sharing is logged and reported as failed
    ScreenCapture* screen = nullptr; // none: screenshots fail
    std::filesystem::path temporaryCachePath;
    ViewCapture* view = nullptr; // none: a recording reads the camera picture alone
};

ShareServices& shareServices();

class ScopedShareServices {
public:
    explicit ScopedShareServices(ShareServices installed) : previous_(shareServices()) {
        shareServices() = installed;
    }
    ~ScopedShareServices() { shareServices() = previous_; }
    ScopedShareServices(const ScopedShareServices&) = delete;
    ScopedShareServices& operator=(const ScopedShareServices&) = delete;

private:
    ShareServices previous_;
};

} // namespace tromo::platform
