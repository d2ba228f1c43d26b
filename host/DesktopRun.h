#pragma once

#include "host/AppHost.h"
#include "host/Tour.h"
#include "host/TourRunner.h"

#include <filesystem>

namespace tromo {

struct DesktopRunOptions {
    bool offline = false;
    // Stop after this many seconds; with a screenshot the app runs on a virtual clock at a fixed step
    // (as fast as it can draw), so the picture comes out the same every time.
    double seconds = 0; // 0: until the window is closed
    std::filesystem::path screenshot;
    // A tour to carry out on the app's frames, on the virtual clock as a screenshot is; the run ends with
    // the tour, 0 when every step passed.
    const Tour* tour = nullptr;
    TourRunOptions tourOptions;
};

// Runs the app in its desktop window until it quits, the window is closed or the time is up. Returns
// the program's exit code.
int runDesktop(const DesktopRunOptions& run, AppOptions options);

} // namespace tromo
