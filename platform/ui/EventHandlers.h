#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerEventData.h"

#include <vector>

namespace tromo::platform {

// The events the event system delivers. A component receives one by deriving from its interface.

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};

// Selection is the input focus: the event system's current selected object gets these when it changes.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// The object itself or its nearest ancestor with an active, enabled component that handles H.
template <class H> GameObject* GetEventHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent()) {
        for (auto& c : o->components()) {
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled())
                return o;
        }
    }
    return nullptr;
}

// Calls `call` on every active, enabled component of `target` that handles H. A handler may destroy
// or disable the others, so each is looked up again before its turn. True when any was called.
template <class H, class Fn> bool ExecuteEvent(GameObject* target, Fn&& call) {
    if (!target)
        return false;
    std::vector<Ref<Component>> handlers;
    for (auto& c : target->components()) {
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled())
            handlers.emplace_back(c.get());
    }
    bool called = false;
    for (auto& ref : handlers) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled())
            continue;
        call(*dynamic_cast<H*>(c));
        called = true;
    }
    return called;
}

// Finds the handler from `from` upwards and calls it; the object that handled it, or null.
template <class H, class Fn> GameObject* ExecuteHierarchy(GameObject* from, Fn&& call) {
    GameObject* target = GetEventHandler<H>(from);
    if (target)
        ExecuteEvent<H>(target, call);
    return target;
}

} // namespace tromo::platform
