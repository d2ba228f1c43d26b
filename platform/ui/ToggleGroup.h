#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

#include <vector>

namespace tromo::platform {

class Toggle;

// Keeps at most one of its toggles on — exactly one unless allowSwitchOff. The members are the active
// toggles whose group is this one.
class ToggleGroup : public Component {
    TROMO_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;

    // Members in creation order.
    std::vector<Toggle*> toggles() const;
    std::vector<Toggle*> ActiveToggles() const; // the members that are on
    bool AnyTogglesOn() const;
    bool AnyTogglesOnBesides(const Toggle& toggle) const;

    // Switches every member but `toggle` off.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    // Switches every member off, even where switching off is not allowed.
    void SetAllTogglesOff(bool sendCallback = true);
    // Leaves only the first member on when several are, and without allowSwitchOff switches the first
    // on when none is.
    void EnsureValidState();

protected:
    void Start() override { EnsureValidState(); }
};

} // namespace tromo::platform
