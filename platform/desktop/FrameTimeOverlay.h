#pragma once

#include "platform/desktop/FontLibrary.h"

#include <SDL2/SDL.h>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace tromo::platform {

// The frame-time figures a developer toggles over the app (F3): the last frame's time, and the average
// and worst over the last second. Frames are timed from one shown frame to the next, so the figure is
// what the user sees, waits and all.
class FrameTimeOverlay {
public:
    using Clock = std::chrono::steady_clock;

    struct Figures {
        double last = 0; // milliseconds
        double average = 0;
        double worst = 0;
    };

    bool visible() const { return visible_; }
    void toggle() { visible_ = !visible_; }

    // Counts a frame shown at `shown`; the first only starts the clock.
    void frameShown(Clock::time_point shown);
    Figures figures() const;
    // "frame 16.7 ms  avg 16.6 ms  worst 18.0 ms".
    std::string text() const;
    // Draws the figures into the top-left corner of the renderer's current target, when visible.
    void draw(SDL_Renderer* renderer, int targetWidth);

private:
    struct Sample {
        Clock::time_point shown;
        double milliseconds = 0;
    };

    bool visible_ = false;
    std::optional<Clock::time_point> lastShown_;
    std::deque<Sample> samples_;         // the last second, oldest first
    std::unique_ptr<FontLibrary> fonts_; // opened the first time the overlay is shown
};

} // namespace tromo::platform
