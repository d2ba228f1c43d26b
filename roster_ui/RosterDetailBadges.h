#pragma once

#include "data/Mod.h"
#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {
class Image;
}

namespace tromo {

class RosterItem;

// One mod place of the tile details: empty (the default picture) or showing a mod of the tile.
class RosterDetailBadgesSlot : public platform::Component {
    TROMO_COMPONENT(RosterDetailBadgesSlot)
public:
    bool isDefault = true;
    bool isDisabled = false;
    std::optional<Mod> mod;
    platform::Ref<platform::Image> image;

    // The slot's button: tells the badges above it which slot was pressed.
    void onClick();
};

// The mod places of the tile details, filled from the current copy's mods in order.
class RosterDetailBadges : public platform::Component {
    TROMO_COMPONENT(RosterDetailBadges)
public:
    std::string defaultSprite;
    // Every slot below, inactive ones included, in hierarchy order; found when the badges wake.
    std::vector<platform::Ref<RosterDetailBadgesSlot>> slots;
    platform::Ref<RosterItem> currentItem;

    void setRoster(RosterItem& item);
    void onBadgeClick(int badgeIdx);

protected:
    void Awake() override;
};

} // namespace tromo
