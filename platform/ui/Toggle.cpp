#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

namespace tromo::platform {

ToggleGroup* Toggle::activeGroup() const {
    ToggleGroup* g = group.get();
    return g && g->isActiveAndEnabled() && isActiveAndEnabled() ? g : nullptr;
}

void Toggle::setIsOn(bool on) {
    set(on, Notify::Yes);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    set(on, Notify::No);
}

void Toggle::set(bool on, Notify notify) {
    if (on == isOn)
        return;
    ToggleGroup* g = activeGroup();
    if (!on && g && !g->allowSwitchOff && !g->AnyTogglesOnBesides(*this))
        return;
    isOn = on;
    showGraphic();
    // The others go off (and say so) before this one announces that it is on.
    if (on && g)
        g->NotifyToggleOn(*this, notify == Notify::Yes);
    if (notify == Notify::Yes)
        onValueChanged.invoke(isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    if (isOn) {
        if (ToggleGroup* g = activeGroup(); g && !g->allowSwitchOff)
            return;
    }
    setIsOn(!isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    showGraphic();
}

void Toggle::Start() {
    if (ToggleGroup* g = activeGroup())
        g->EnsureValidState();
}

void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    showGraphic(); // isOn is a plain field that code may also write directly
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get())
        g->setEnabled(isOn);
}

} // namespace tromo::platform
