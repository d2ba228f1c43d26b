#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTypes.h"

#include <gtest/gtest.h>
#include <string>

namespace tromo::platform::testing {

// A running engine with an event system, and shorthands for building UI in code and pressing on it.
struct UiFixture : ::testing::Test {
    static constexpr float kFrame = 1 / 30.0f;

    Engine engine;
    EventSystem* events = nullptr;

    UiFixture() {
        registerUiTypes();
        events = &GameObject::Create("EventSystem").AddComponent<EventSystem>();
    }

    GameObject& canvas(const std::string& name, int sortingOrder = 0) {
        GameObject& o = GameObject::Create(name, nullptr, TransformKind::Rect);
        o.AddComponent<Canvas>().sortingOrder = sortingOrder;
        return o;
    }

    // A child laid out by anchors at the centre of its parent, with the given size and offset.
    GameObject& box(const std::string& name, GameObject& parent, Vector2 size, Vector2 position = {}) {
        GameObject& o = GameObject::Create(name, &parent, TransformKind::Rect);
        o.rectTransform()->sizeDelta = size;
        o.rectTransform()->anchoredPosition = position;
        return o;
    }

    GameObject& stretched(const std::string& name, GameObject& parent) {
        GameObject& o = GameObject::Create(name, &parent, TransformKind::Rect);
        o.rectTransform()->stretchToParent();
        return o;
    }

    // An image that takes raycasts.
    Image& image(GameObject& o) { return o.AddComponent<Image>(); }

    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.tick(kFrame);
    }
    void pointer(PointerPhase phase, Vector2 position, int id = 0) {
        engine.input().queuePointer({id, position, phase});
    }
    void click(Vector2 position) {
        pointer(PointerPhase::Down, position);
        pointer(PointerPhase::Up, position);
        tick();
    }
    // The screen centre of a UI object.
    static Vector2 centre(const GameObject& o);
};

} // namespace tromo::platform::testing
