#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace tromo {

// Gives a button its click sound: "basketballbounce1" on every click.
class OnClickSound : public platform::Component, public platform::IPointerClickHandler {
    TROMO_COMPONENT(OnClickSound)
public:
    void OnPointerClick(platform::PointerEventData& eventData) override;
};

} // namespace tromo
