/*
 * Turns the toggle's value changes into a scale tween and a label colour. Awake subscribes, Start
 * collapses the group without a tween, and SetActive handles each later change.
 */
#include "ar/TromoARButton.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tromo {

using namespace platform;

void TromoARButton::bind(TypeBuilder<TromoARButton>& b) {
    b.TROMO_FIELD(arSubButtonsGroup).TROMO_FIELD(label).TROMO_FIELD(selectColor).TROMO_FIELD(notSelectColor);
}

void TromoARButton::Awake() {
    if (Toggle* toggle = GetComponent<Toggle>())
        toggled_ = toggle->onValueChanged.subscribe([this](bool on) { SetActive(on); });
}

void TromoARButton::Start() {
    // Only the scale is set here; the label keeps its authored colour until the first SetActive.
    if (Transform* group = arSubButtonsGroup.get())
        group->localScale = Vector3::zero();
}

void TromoARButton::SetActive(bool a) {
    if (Transform* group = arSubButtonsGroup.get()) {
        // A press during the tween turns it around from where it is.
        DOKill(*group);
        // A turned-around tween still gets the full kDuration: from scale 0.5 back to 0 takes 0.2
        // seconds.
        DOScale(*group, a ? 1.0f : 0.0f, kDuration);
    }
    if (Text* text = label.get())
        text->color = a ? selectColor : notSelectColor;
}

} // namespace tromo
