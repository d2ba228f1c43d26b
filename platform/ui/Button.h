#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Selectable.h"

namespace tromo::platform {

// Raises onClick when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler {
    TROMO_COMPONENT(Button)
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

} // namespace tromo::platform
