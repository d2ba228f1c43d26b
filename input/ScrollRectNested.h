#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/ScrollRect.h"

namespace tromo {

// A scroll list inside another scrolling thing (an outer list, or the home screen's page strip): a drag
// across the direction it cannot scroll goes to the outer one instead, so a vertical list inside a page
// still lets the pages swipe sideways.
class ScrollRectNested : public platform::ScrollRect {
    TROMO_COMPONENT(ScrollRectNested)
public:
    platform::Ref<platform::ScrollRect> parentScrollRect;
    // The page strip, or anything else that takes drags; used when there is no parent scroll list.
    platform::Ref<platform::Component> parentPageSwiper;
    bool routeToParent = false;

    void OnInitializePotentialDrag(platform::PointerEventData& eventData) override;
    void OnBeginDrag(platform::PointerEventData& eventData) override;
    void OnDrag(platform::PointerEventData& eventData) override;
    void OnEndDrag(platform::PointerEventData& eventData) override;

private:
    platform::Component* parent() const;
};

} // namespace tromo
