#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace tromo::platform {

// W, A, S, D, Up, Down and the right mouse button move the AR room's virtual camera on the desktop.
enum class KeyCode { Escape, Return, Backspace, Tab, Left, Right, Up, Down, W, A, S, D, MouseRight, Count };

enum class PointerPhase { Down, Move, Up };

struct PointerSample {
    int id = 0;
    Vector2 position; // screen pixels, origin at the lower-left corner
    PointerPhase phase = PointerPhase::Down;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// A finger on the screen as this frame sees it. Fingers are the pointer samples seen per id: a finger
// begins with its down sample, moves with its move samples and is reported once more, Ended, in the
// frame of its up sample. A mouse is finger 0.
struct Touch {
    int fingerId = 0;
    Vector2 position;      // screen pixels, origin at the lower-left corner
    Vector2 deltaPosition; // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// Input of the current frame. Front ends queue what happened since the last frame; the engine applies
// the queue at the start of each frame, so a key pressed and released between two frames reads as
// "went down this frame" and "not held".
class Input {
public:
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static int touchCount();
    // The i-th finger of this frame, in the order the fingers went down.
    static Touch GetTouch(int index);

    void queueKey(KeyCode key, bool down) { keyEvents_.push_back({key, down}); }
    void queuePointer(PointerSample sample) { pointerEvents_.push_back(sample); }
    void queueText(const std::string& text) { textThisFrame_ += text; }
    void queueScroll(Vector2 position, Vector2 delta) { scrolls_.push_back({position, delta}); }

    bool keyDown(KeyCode key) const { return state(key).downThisFrame; }
    bool keyHeld(KeyCode key) const { return state(key).held; }
    bool keyUp(KeyCode key) const { return state(key).upThisFrame; }
    const std::vector<PointerSample>& pointerSamples() const { return pointersThisFrame_; }
    const std::string& text() const { return textFrame_; }
    struct Scroll {
        Vector2 position, delta;
    };
    const std::vector<Scroll>& scrolls() const { return scrollsFrame_; }
    const std::vector<Touch>& touches() const { return touches_; }

    void beginFrame();

private:
    void updateTouches();

    struct KeyState {
        bool held = false, downThisFrame = false, upThisFrame = false;
    };
    struct KeyEvent {
        KeyCode key;
        bool down;
    };
    const KeyState& state(KeyCode key) const { return keys_[static_cast<int>(key)]; }

    std::array<KeyState, static_cast<int>(KeyCode::Count)> keys_{};
    std::vector<KeyEvent> keyEvents_;
    std::vector<PointerSample> pointerEvents_, pointersThisFrame_;
    std::string textThisFrame_, textFrame_;
    std::vector<Scroll> scrolls_, scrollsFrame_;
    std::vector<Touch> touches_;
};

} // namespace tromo::platform
