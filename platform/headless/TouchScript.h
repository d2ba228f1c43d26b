#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Input.h"

#include <deque>
#include <map>
#include <vector>

namespace tromo::platform {

// Fingers scripted frame by frame for headless runs. The script is a timeline: every call adds frames at
// its end, and each frame's samples reach the engine's input at the start of that frame. A script made
// before a frame feeds that frame first.
//
//   TouchScript touches(engine);
//   touches.drag(0, {100, 500}, {300, 500}, 4); // down, four moves of 50 pixels, up: six frames
//   for (int i = 0; i < 6; ++i) engine.tick(dt);
class TouchScript {
public:
    enum class Lift { No, Yes };

    explicit TouchScript(Engine& engine);
    TouchScript(const TouchScript&) = delete;
    TouchScript& operator=(const TouchScript&) = delete;

    // One frame each.
    TouchScript& down(int finger, Vector2 at);
    TouchScript& move(int finger, Vector2 to);
    TouchScript& up(int finger); // where the finger last was
    // Several fingers in the same frame.
    TouchScript& frame(std::vector<PointerSample> samples);
    // Frames in which nothing new happens: fingers that are down stay down.
    TouchScript& wait(int frames);
    // A finger down at `from`, `steps` equal moves to `to` (one a frame), and then lifted unless told not to.
    TouchScript& drag(int finger, Vector2 from, Vector2 to, int steps, Lift lift = Lift::Yes);

    // Frames still to feed, the one queued for the next frame included.
    std::size_t pending() const { return timeline_.size() + (queued_ ? 1 : 0); }
    bool done() const { return pending() == 0; }

private:
    void append(std::vector<PointerSample> samples);
    void feedNext();

    Engine& engine_;
    std::deque<std::vector<PointerSample>> timeline_;
    std::map<int, Vector2> lastPosition_;
    bool queued_ = false; // samples wait in the input for the next frame
    Subscription frameStart_, frameEnd_;
};

} // namespace tromo::platform
