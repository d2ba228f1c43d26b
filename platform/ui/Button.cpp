/*
 * Passes a pointer click on to onClick while the button is usable.
 */
#include "platform/ui/Button.h"

namespace tromo::platform {

void Button::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable())
        onClick.invoke();
}

} // namespace tromo::platform
