/*
 * Passes a pointer click to the callback stored in onClickCallback; while none is set, a click
 * does nothing.
 */
#include "ar/ARBadgeButton.h"

#include "platform/engine/Fields.h"

namespace tromo {

using namespace platform;

void ARBadgeButton::bind(TypeBuilder<ARBadgeButton>& b) {
    b.TROMO_METHOD(onButtonClicked);
}

void ARBadgeButton::onButtonClicked() {
    if (onClickCallback)
        onClickCallback();
}

void ARBadgeButton::OnPointerClick(PointerEventData&) {
    onButtonClicked();
}

} // namespace tromo
