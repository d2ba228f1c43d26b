#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Selectable.h"

namespace tromo::platform {

class ToggleGroup;

// An on/off switch. Its graphic (a check mark) is drawn only while it is on. In a group, switching one
// on switches the others off.
class Toggle : public Selectable, public IPointerClickHandler {
    TROMO_COMPONENT(Toggle)
public:
    bool isOn = false;
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    // Notifies onValueChanged when the value changes. The last toggle on in a group that does not allow
    // switching off stays on.
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    // Flips the toggle, except one that is on in a group that does not allow switching off.
    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

private:
    friend class ToggleGroup;
    void set(bool on, Notify notify);
    ToggleGroup* activeGroup() const;
    void showGraphic();
};

} // namespace tromo::platform
