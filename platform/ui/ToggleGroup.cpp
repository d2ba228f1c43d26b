/*
 * Keeps the toggles of a group exclusive without storing a member list: each query searches the
 * engine for toggles whose group field points here. Toggle::set asks AnyTogglesOnBesides before it
 * lets a toggle go off, and calls NotifyToggleOn after one has gone on, which sends the others
 * through the same set.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Toggle.h"

namespace tromo::platform {

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> members;
    for (Toggle* t : Engine::current().FindObjectsOfType<Toggle>()) {
        if (t->group.get() == this)
            members.push_back(t);
    }
    return members;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (Toggle* t : toggles()) {
        if (t->isOn)
            on.push_back(t);
    }
    return on;
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

bool ToggleGroup::AnyTogglesOnBesides(const Toggle& toggle) const {
    for (Toggle* t : toggles()) {
        if (t != &toggle && t->isOn)
            return true;
    }
    return false;
}

// `toggle` must already be on: in a group that does not allow switching off, the others may go off
// only because set finds another one on.
void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    std::vector<Ref<Toggle>> others;
    for (Toggle* t : toggles()) {
        if (t != &toggle)
            others.emplace_back(t);
    }
    // A listener may destroy toggles on the way, hence the handles.
    for (auto& ref : others) {
        if (Toggle* t = ref.get())
            t->set(false, sendCallback ? Notify::Yes : Notify::No);
    }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool allowed = allowSwitchOff;
    // Raised during the loop, since set would otherwise refuse to turn off the last toggle that is
    // on.
    allowSwitchOff = true;
    std::vector<Ref<Toggle>> members;
    for (Toggle* t : toggles())
        members.emplace_back(t);
    for (auto& ref : members) {
        if (Toggle* t = ref.get())
            t->set(false, sendCallback ? Notify::Yes : Notify::No);
    }
    allowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState() {
    const auto members = toggles();
    if (members.empty())
        return;
    const auto on = ActiveToggles();
    // With none on, the first member found is switched on and notifies; with several on, the first
    // of them stays on.
    if (on.empty() && !allowSwitchOff) {
        members.front()->setIsOn(true);
    } else if (on.size() > 1) {
        NotifyToggleOn(*on.front());
    }
}

} // namespace tromo::platform
