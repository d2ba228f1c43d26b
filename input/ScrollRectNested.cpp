/*
 * Decides at the start of a drag whether this list or an outer component handles it, and keeps to
 * that choice until the drag ends. The outer component is parentScrollRect if set, otherwise
 * parentPageSwiper, and it gets only the events whose handler interface it implements.
 * routeToParent carries the decision from OnBeginDrag to the later calls.
 */
#include "input/ScrollRectNested.h"

#include "platform/ui/UiFieldCodecs.h"

#include <cmath>

namespace tromo {

using namespace platform;

void ScrollRectNested::bind(TypeBuilder<ScrollRectNested>& b) {
    b.TROMO_FIELD(content).TROMO_FIELD(viewport).TROMO_FIELD(horizontal).TROMO_FIELD(vertical).TROMO_FIELD(inertia).TROMO_FIELD(decelerationRate);
    b.TROMO_FIELD(scrollSensitivity).TROMO_FIELD(onValueChanged).TROMO_METHOD(StopMovement);
    b.TROMO_FIELD(parentScrollRect).TROMO_FIELD(parentPageSwiper);
}

Component* ScrollRectNested::parent() const {
    if (ScrollRect* list = parentScrollRect.get())
        return list;
    return parentPageSwiper.get();
}

void ScrollRectNested::OnInitializePotentialDrag(PointerEventData& eventData) {
    // Both sides are told, since the direction is not known yet. With no outer component the cast
    // of null gives null and the call is skipped.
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
    // For a vertical-only list, a movement of (30, 10) goes to the outer component and (10, 30)
    // stays here. Equal distances stay here too.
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
    // Cleared only after the end event has followed the same route as the begin.
    routeToParent = false;
}

} // namespace tromo
