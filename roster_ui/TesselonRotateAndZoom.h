#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventHandlers.h"

namespace tromo::platform {
class ScrollRect;
}

namespace tromo {

// The touch surface of a turnable model inside a scrolling list. It counts the fingers on it, keeps a
// sideways drag for the model and hands an upright one-finger drag to the list, so the list still
// scrolls over the model.
class TesselonRotateAndZoom : public platform::Component,
                              public platform::IPointerDownHandler,
                              public platform::IPointerUpHandler,
                              public platform::IInitializePotentialDragHandler,
                              public platform::IBeginDragHandler,
                              public platform::IDragHandler,
                              public platform::IEndDragHandler {
    TROMO_COMPONENT(TesselonRotateAndZoom)
public:
    platform::Ref<platform::ScrollRect> parentScrollRect;
    bool RouteToParent = false;
    // One bit per finger on the surface, bit n for pointer id n.
    int Points = 0;

    bool IsPointing() const { return Points > 0; }

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnPointerUp(platform::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(platform::PointerEventData& eventData) override;
    void OnBeginDrag(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;
    void OnEndDrag(platform::PointerEventData& eventData) override;

private:
    bool severalFingers() const { return (Points & (Points - 1)) != 0; }
};

} // namespace tromo
