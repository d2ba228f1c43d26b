#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/PointerEventData.h"

#include <functional>
#include <map>
#include <vector>

namespace tromo::platform {

class Canvas;
class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* sortingRoot = nullptr;
};

// Turns the frame's pointer samples into UI events. A press goes to what is drawn on top at its
// position — the handler on that object or its nearest ancestor that has one — and a full-screen
// transparent image is what stops presses from reaching what lies under a popup. The first event
// system becomes current and outlives scene changes; a later one removes itself.
class EventSystem : public Component {
    TROMO_COMPONENT(EventSystem)
public:
    int dragThreshold = 10; // pixels a press must move before it becomes a drag

    static EventSystem* current();

    // The 3D object under a screen position, for presses that no UI takes: it gets the same pointer
    // events as a widget would. The render library, which sits above this one, has the colliders and the
    // camera; the composition root installs its lookup here. Empty: presses end at the UI.
    static std::function<GameObject*(Vector2)> worldRaycast;

    // Everything that takes raycasts at a screen position, topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);

    // The selected object has the input focus (a text field being edited). Changing it tells the old one
    // it is deselected and the new one it is selected.
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* selected);

    // Whether the pointer's last sample was over a UI object (any pointer's when no id is given); a 3D
    // object under it does not count.
    bool IsPointerOverGameObject() const;
    bool IsPointerOverGameObject(int pointerId) const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
    };
    void process(const PointerSample& sample);
    void press(PointerEventData& p);
    void move(PointerEventData& p, Vector2 position);
    void release(PointerEventData& p);
    void scroll(const Input::Scroll& s);
    void deselectIfSelectionChanged(GameObject* pressed);
    GameObject* raycastTop(Vector2 position) const;

    std::map<int, Pointer> pointers_;
    Ref<GameObject> selected_;
    bool changingSelection_ = false;
    bool selectionPending_ = false;
    Ref<GameObject> pendingSelection_;
};

} // namespace tromo::platform
