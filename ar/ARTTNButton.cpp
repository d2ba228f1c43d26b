/*
 * Writes a count into the button's number label, if it has one, and passes a pointer click on to
 * onClickCallback, which may be left unset.
 */
#include "ar/ARTTNButton.h"

#include "platform/engine/Fields.h"
#include "platform/render/TextMesh.h"

#include <string>

namespace tromo {

using namespace platform;

void ARTTNButton::bind(TypeBuilder<ARTTNButton>& b) {
    b.TROMO_FIELD(numberLabel).TROMO_METHOD(onChangeUniformBtnClicked);
}

void ARTTNButton::setCount(int count) {
    if (TextMesh* label = numberLabel.get())
        label->text = std::to_string(count);
}

void ARTTNButton::onChangeUniformBtnClicked() {
    if (onClickCallback)
        onClickCallback();
}

void ARTTNButton::OnPointerClick(PointerEventData&) {
    onChangeUniformBtnClicked();
}

} // namespace tromo
