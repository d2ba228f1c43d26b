#pragma once

#include "data/Mod.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <string>

namespace tromo {

class ModsDetailsPopupItem;

// One entry of the mods list: a mod, selectable when it waits unassigned.
class RosterModsItem : public platform::Component {
    TROMO_COMPONENT(RosterModsItem)
public:
    platform::Ref<platform::GameObject> backgroundObj;
    platform::Color selectColor{1.0f, 0.478f, 0.102f, 1};
    platform::Color notSelectColor = platform::Color::white();
    platform::Ref<platform::GameObject> checkBoxObject;
    platform::Ref<ModsDetailsPopupItem> item;
    Mod mod;

    // The mod's database id as decimal text when it is at least 1, else empty.
    std::string Id() const;
    const std::string& Name() const { return mod.Name; }

    // Assigned mods show no check box.
    void init(const Mod& newMod, bool assigned);
    // The selected look: the texts in the selection colour, the background shown.
    void onValueChanged(bool check);

protected:
    void Awake() override;

private:
    platform::Subscription toggleSubscription_;
};

} // namespace tromo
