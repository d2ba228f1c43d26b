#include "roster_ui/TesselonRotateAndZoom.h"

#include "platform/engine/Fields.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/ScrollRect.h"

#include <cmath>

namespace tromo {

using namespace platform;

void TesselonRotateAndZoom::bind(TypeBuilder<TesselonRotateAndZoom>& b) {
    b.TROMO_FIELD(parentScrollRect);
}

namespace {
// One bit per pointer id. NOTE: adding the id + 1 itself to the mask would make pointer 2 read as two
// fingers (3 = 1 | 2) and let pointers share bits; a bit of its own per pointer counts them exactly.
// Ids beyond the mask's width are not counted.
int pointerBit(int pointerId) {
    return pointerId >= 0 && pointerId < 31 ? 1 << pointerId : 0;
}
} // namespace

void TesselonRotateAndZoom::OnPointerDown(PointerEventData& eventData) {
    Points |= pointerBit(eventData.pointerId);
}

void TesselonRotateAndZoom::OnPointerUp(PointerEventData& eventData) {
    Points &= ~pointerBit(eventData.pointerId);
}

void TesselonRotateAndZoom::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (ScrollRect* list = parentScrollRect.get())
        list->OnInitializePotentialDrag(eventData);
}

void TesselonRotateAndZoom::OnBeginDrag(PointerEventData& eventData) {
    if (std::fabs(eventData.delta.x) > std::fabs(eventData.delta.y))
        RouteToParent = false;
    else if (!severalFingers())
        RouteToParent = true;
    if (RouteToParent) {
        if (ScrollRect* list = parentScrollRect.get())
            list->OnBeginDrag(eventData);
    }
}

void TesselonRotateAndZoom::OnDrag(PointerEventData& eventData) {
    if (!RouteToParent)
        return;
    if (severalFingers()) {
        RouteToParent = false;
        return;
    }
    if (ScrollRect* list = parentScrollRect.get())
        list->OnDrag(eventData);
}

void TesselonRotateAndZoom::OnEndDrag(PointerEventData& eventData) {
    if (RouteToParent) {
        if (ScrollRect* list = parentScrollRect.get())
            list->OnEndDrag(eventData);
    }
    RouteToParent = false;
}

} // namespace tromo
