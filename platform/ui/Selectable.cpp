/*
 * Keeps the target graphic's tint in step with the control's state. The handlers update pressed_
 * and call applyTransition, which works the tint out afresh from the current fields. LateUpdate
 * repeats this each frame, so a change to interactable, the colours or a canvas group above shows
 * without a further call.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

namespace tromo::platform {

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::effectOn(gameObject()).interactable;
}

void Selectable::Awake() {
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    applyTransition();
}

void Selectable::OnDisable() {
    // Cleared so that the control does not come back looking pressed when it is enabled again.
    pressed_ = false;
    applyTransition();
}

void Selectable::LateUpdate() {
    applyTransition();
}

void Selectable::applyTransition() {
    Graphic* graphic = targetGraphic.get();
    if (!graphic || transition != Transition::ColorTint)
        return;
    if (!IsInteractable())
        graphic->tint = disabledColor;
    else
        graphic->tint = pressed_ ? pressedColor : normalColor;
}

void Selectable::selectSelf() {
    if (EventSystem* system = EventSystem::current())
        system->SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable())
        return;
    pressed_ = true;
    selectSelf();
    applyTransition();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Done without asking IsInteractable, so a control switched off during a press still lets go.
    pressed_ = false;
    applyTransition();
}

} // namespace tromo::platform
