#include "platform/engine/Input.h"

#include "platform/engine/Engine.h"

namespace tromo::platform {

bool Input::GetKeyDown(KeyCode key) { return Engine::current().input().keyDown(key); }
bool Input::GetKey(KeyCode key) { return Engine::current().input().keyHeld(key); }
bool Input::GetKeyUp(KeyCode key) { return Engine::current().input().keyUp(key); }

void Input::beginFrame() {
    for (auto& k : keys_) k.downThisFrame = k.upThisFrame = false;
    for (const KeyEvent& e : keyEvents_) {
        KeyState& k = keys_[static_cast<int>(e.key)];
        if (e.down && !k.held) k.downThisFrame = true;
        if (!e.down && k.held) k.upThisFrame = true;
        k.held = e.down;
    }
    keyEvents_.clear();
    pointersThisFrame_ = std::move(pointerEvents_);
    pointerEvents_.clear();
    textFrame_ = std::move(textThisFrame_);
    textThisFrame_.clear();
    scrollsFrame_ = std::move(scrolls_);
    scrolls_.clear();
}

} // namespace tromo::platform
