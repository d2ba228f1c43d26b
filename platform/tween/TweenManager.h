#pragma once

namespace tromo::platform {

class Object;

// Drives the tweens of the running engine. The manager comes into being with the first tween and
// hooks the engine's tweens phase; each frame it advances every active top-level tween by the frame's
// scaled or unscaled delta time, in the order the tweens were made, and lets go of the ones that ended.
// A tween made during that update starts with the next frame. The manager lives exactly as long as its
// engine: when the engine goes, its tweens end without callbacks and their handles go inert, and the
// next engine gets a fresh manager.
class TweenManager {
public:
    TweenManager() = delete;

    // Ends every active tween (completing each first when asked) and returns how many there were.
    static int KillAll(bool complete = false);
    // The same for the tweens linked to `target` (SetLink) and, when it is a game object, to any of
    // its components.
    static int Kill(const Object& target, bool complete = false);
    // Active top-level tweens and sequences; the parts of a sequence are not counted.
    static int activeCount();
};

} // namespace tromo::platform
