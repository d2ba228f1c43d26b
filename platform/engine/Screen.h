#pragma once

namespace tromo::platform {

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight, AutoRotation };

// The display the app draws on. Front ends set its size; the app sets orientation and sleep.
struct ScreenState {
    int width = 1080;
    int height = 1920;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    bool neverSleep = false;
};

class Screen {
public:
    static int width();
    static int height();
    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation orientation);
    // Keeps the display awake while the app runs (true) or lets the system decide (false).
    static void setNeverSleep(bool neverSleep);
    static bool neverSleep();
};

} // namespace tromo::platform
