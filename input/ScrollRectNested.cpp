#include "input/ScrollRectNested.h"

#include "platform/ui/UiFieldCodecs.h"

#include <cmath>

namespace tromo {

using namespace platform;

void ScrollRectNested::bind(TypeBuilder<ScrollRectNested>& b) {
    b.FIELD(content).FIELD(viewport).FIELD(horizontal).FIELD(vertical).FIELD(inertia).FIELD(decelerationRate);
    b.FIELD(scrollSensitivity).FIELD(onValueChanged).METHOD(StopMovement);
    b.FIELD(parentScrollRect).FIELD(parentPageSwiper);
}

Component* ScrollRectNested::parent() const {
    if (ScrollRect* list = parentScrollRect.get())
        return list;
    return parentPageSwiper.get();
}

void ScrollRectNested::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (auto* handler = dynamic_cast<IInitializePotentialDragHandler*>(parent()))
        handler->OnInitializePotentialDrag(eventData);
    ScrollRect::OnInitializePotentialDrag(eventData);
}

void ScrollRectNested::OnBeginDrag(PointerEventData& eventData) {
    // NOTE: The direction is the whole movement since the press, not the last sample's: a drag begins
    // once it passes the threshold, and the way it went to get there is what tells its direction.
    const Vector2 moved = eventData.position - eventData.pressPosition;
    const float dx = std::fabs(moved.x), dy = std::fabs(moved.y);
    Component* outer = parent();
    routeToParent = outer && ((!horizontal && dx > dy) || (!vertical && dx < dy));
    if (routeToParent) {
        if (auto* handler = dynamic_cast<IBeginDragHandler*>(outer))
            handler->OnBeginDrag(eventData);
    } else {
        ScrollRect::OnBeginDrag(eventData);
    }
}

void ScrollRectNested::OnDrag(PointerEventData& eventData) {
    if (routeToParent) {
        if (auto* handler = dynamic_cast<IDragHandler*>(parent()))
            handler->OnDrag(eventData);
    } else {
        ScrollRect::OnDrag(eventData);
    }
}

void ScrollRectNested::OnEndDrag(PointerEventData& eventData) {
    if (routeToParent) {
        if (auto* handler = dynamic_cast<IEndDragHandler*>(parent()))
            handler->OnEndDrag(eventData);
    } else {
        ScrollRect::OnEndDrag(eventData);
    }
    routeToParent = false;
}

} // namespace tromo
