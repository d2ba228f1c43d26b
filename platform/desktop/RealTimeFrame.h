#pragma once

#include <chrono>

namespace tromo::platform {

// The desktop's own pace when the app asks for none: the usual 60 frames a second of a monitor.
inline constexpr int kDesktopFrameRate = 60;

// How long one frame of a real-time run lasts at the app's target frame rate (Application::targetFrameRate,
// -1 or any rate below one a second for the desktop's own). A frame that took less is slept out to it.
constexpr std::chrono::microseconds realTimeFramePeriod(int targetFrameRate) {
    const int rate = targetFrameRate >= 1 ? targetFrameRate : kDesktopFrameRate;
    return std::chrono::microseconds((1'000'000 + rate / 2) / rate);
}

} // namespace tromo::platform
