/*
 * Shows a roster item's mods in badge slots and opens a popup when a slot is clicked. Awake
 * collects the slots, setRoster then pairs slot i with mod i and remembers the item, and a click
 * goes from the slot to its parent component, which picks the popup by the slot's isDefault. The
 * slots keep what setRoster gave them, so it has to be called again when the tile's mods change.
 */
#include "roster_ui/RosterDetailBadges.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "roster_ui/ModsDetailsPopup.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterItem.h"
#include "roster_ui/RosterModsPopup.h"

#include <algorithm>

namespace tromo {

using namespace platform;

void RosterDetailBadgesSlot::bind(TypeBuilder<RosterDetailBadgesSlot>& b) {
    b.TROMO_FIELD(isDefault).TROMO_FIELD(isDisabled).TROMO_FIELD(image).TROMO_METHOD(onClick);
}

void RosterDetailBadgesSlot::onClick() {
    RosterDetailBadges* badges = GetComponentInParent<RosterDetailBadges>();
    if (!badges)
        return;
    // A slot does not store its index, so it looks itself up in the parent's list; one that is not
    // listed there ignores the click.
    const auto it = std::find_if(badges->slots.begin(), badges->slots.end(),
                                 [this](const Ref<RosterDetailBadgesSlot>& s) { return s.get() == this; });
    if (it != badges->slots.end())
        badges->onBadgeClick(static_cast<int>(it - badges->slots.begin()));
}

void RosterDetailBadges::bind(TypeBuilder<RosterDetailBadges>& b) {
    b.TROMO_FIELD(defaultSprite);
}

void RosterDetailBadges::Awake() {
    slots.clear();
    for (RosterDetailBadgesSlot* slot : gameObject().GetComponentsInChildren<RosterDetailBadgesSlot>(true))
        slots.emplace_back(slot);
}

void RosterDetailBadges::setRoster(RosterItem& item) {
    currentItem = &item;
    // Stands in when there is no tile or no mod list, so the loop turns each slot to its default.
    // It is static because mods only refers to it.
    static const std::vector<Mod> none;
    const std::vector<Mod>& mods =
        item.currentTile && item.currentTile->Mods ? *item.currentTile->Mods : none;
    const RosterHomeContentContainer* page = RosterHomeContentContainer::instance.get();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        RosterDetailBadgesSlot* slot = slots[i].get();
        if (!slot)
            continue;
        slot->isDisabled = false;
        Image* picture = slot->image.get();
        // With three slots and two mods, slots 0 and 1 show mods and slot 2 the default sprite;
        // with four mods the last is not shown.
        if (i < mods.size()) {
            slot->isDefault = false;
            slot->mod = mods[i];
            if (picture)
                picture->sprite = page ? page->getModSpriteFromType(mods[i].MOD_TYPE()) : std::string();
        } else {
            slot->isDefault = true;
            slot->mod.reset();
            if (picture)
                picture->sprite = defaultSprite;
        }
    }
}

void RosterDetailBadges::onBadgeClick(int badgeIdx) {
    // The item may be gone or hold another tile since setRoster, so both are read at the time of
    // the click. Demo rosters open no popup.
    RosterItem* item = currentItem.get();
    if (!item || !item->currentTile || item->isDemoRoster())
        return;
    if (badgeIdx < 0 || static_cast<std::size_t>(badgeIdx) >= slots.size())
        return;
    const RosterDetailBadgesSlot* slot = slots[static_cast<std::size_t>(badgeIdx)].get();
    if (!slot || slot->isDisabled)
        return;
    // An empty place attaches a mod to the copy; a filled one shows the copy's mods.
    if (slot->isDefault)
        RosterModsPopup::Create(*item->currentTile);
    else
        ModsDetailsPopup::Create(*item->currentTile);
}

} // namespace tromo
