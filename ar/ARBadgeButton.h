#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventHandlers.h"

#include <functional>

namespace tromo {

// The tappable part of a badge or button standing on a tile: a tap on its collider, or on a collider
// below it, calls back whoever placed the badge.
class ARBadgeButton : public platform::Component, public platform::IPointerClickHandler {
    TROMO_COMPONENT(ARBadgeButton)
public:
    std::function<void()> onClickCallback;

    void onButtonClicked();
    void OnPointerClick(platform::PointerEventData& eventData) override;
};

} // namespace tromo
