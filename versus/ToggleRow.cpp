/*
 * Repaints a row whenever its toggle changes, and once in Awake so that the initial state shows
 * before any change.
 */
#include "versus/ToggleRow.h"

#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tromo {

using namespace platform;

// Null when the object has no toggle; Awake then neither subscribes nor paints.
Toggle* ToggleRow::toggle() const {
    return gameObject().GetComponent<Toggle>();
}

void ToggleRow::Awake() {
    if (Toggle* own = toggle()) {
        look_ = own->onValueChanged.subscribe([this](bool on) { paint(on); });
        paint(own->isOn);
    }
}

void ToggleRow::paint(bool on) {
    for (Text* label : labels())
        if (label)
            label->color = on ? selectColor : notSelectColor;
    if (GameObject* background = backgroundObj.get())
        background->SetActive(on);
}

} // namespace tromo
