/*
 * Ties a toggle to the button's colour and to its activation event.
 */
#include "app/NavigatorButton.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"

namespace tromo {

using namespace platform;

void NavigatorButton::bind(TypeBuilder<NavigatorButton>& b) {
    b.TROMO_FIELD(toggle).TROMO_FIELD(Type).TROMO_FIELD(activeColor).TROMO_FIELD(normalColor).TROMO_METHOD(onValueChanged);
}

void NavigatorButton::SetActivated(bool callback) {
    // Set before the toggle changes, because onValueChanged reads the flag when that change is
    // notified.
    shouldCallback = callback;
    if (Toggle* t = toggle.get()) t->setIsOn(true);
}

void NavigatorButton::onValueChanged() {
    Toggle* t = toggle.get();
    if (!t) return;
    if (Image* image = GetComponent<Image>()) image->color = t->isOn ? activeColor : normalColor;
    if (t->isOn && shouldCallback) OnActivated.invoke(*this);
    // A silent activation covers one notification; the next one reports again.
    shouldCallback = true;
}

} // namespace tromo
