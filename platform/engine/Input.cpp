/*
 * Turns the events queued since the last frame into the state this frame reads. beginFrame must
 * run once per frame before anything queries the input: it replays key events, moves the queues
 * into their frame copies and then derives the touches from the pointer samples. The static
 * queries read the Input of the current engine.
 */
#include "platform/engine/Input.h"

#include "platform/engine/Engine.h"

#include <algorithm>

namespace tromo::platform {

bool Input::GetKeyDown(KeyCode key) { return Engine::current().input().keyDown(key); }
bool Input::GetKey(KeyCode key) { return Engine::current().input().keyHeld(key); }
bool Input::GetKeyUp(KeyCode key) { return Engine::current().input().keyUp(key); }

int Input::touchCount() { return static_cast<int>(Engine::current().input().touches().size()); }

Touch Input::GetTouch(int index) {
    const auto& touches = Engine::current().input().touches();
    // An index out of range yields a default Touch, which reads as finger 0 in phase Began, so
    // check touchCount first.
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size()) return {};
    return touches[static_cast<std::size_t>(index)];
}

void Input::updateTouches() {
    // Fingers that ended last frame are gone; the rest stand still until a sample moves them.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (const PointerSample& sample : pointersThisFrame_) {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == sample.id; });
        switch (sample.phase) {
        case PointerPhase::Down:
            if (it == touches_.end()) {
                touches_.push_back({sample.id, sample.position, {}, TouchPhase::Began});
            } else {
                // A down without the up before it: the finger starts over where it is now.
                it->position = sample.position;
                it->deltaPosition = {};
                it->phase = TouchPhase::Began;
            }
            break;
        case PointerPhase::Move:
            if (it == touches_.end()) break; // a mouse moving with no button held is no finger
            // Adds up over several samples: from (10, 10) to (12, 10) and then (15, 11) gives (2,
            // 0) + (3, 1) = (5, 1).
            it->deltaPosition = it->deltaPosition + (sample.position - it->position);
            it->position = sample.position;
            // A finger that went down and moved within one frame still reports Began, so its start
            // is not lost.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            break;
        case PointerPhase::Up:
            if (it == touches_.end()) break;
            it->deltaPosition = it->deltaPosition + (sample.position - it->position);
            it->position = sample.position;
            it->phase = TouchPhase::Ended;
            break;
        }
    }
}

void Input::beginFrame() {
    for (auto& k : keys_) k.downThisFrame = k.upThisFrame = false;
    for (const KeyEvent& e : keyEvents_) {
        KeyState& k = keys_[static_cast<int>(e.key)];
        // Compared with the state so far, so a repeated down of a held key does not count as new.
        // Down and up in one frame set both flags and leave held false.
        if (e.down && !k.held) k.downThisFrame = true;
        if (!e.down && k.held) k.upThisFrame = true;
        k.held = e.down;
    }
    keyEvents_.clear();
    // Must come before updateTouches, which reads these samples.
    pointersThisFrame_ = std::move(pointerEvents_);
    pointerEvents_.clear();
    updateTouches();
    textFrame_ = std::move(textThisFrame_);
    textThisFrame_.clear();
    scrollsFrame_ = std::move(scrolls_);
    scrolls_.clear();
}

} // namespace tromo::platform
