/*
 * Fills the list with the unassigned mods followed by those already on the tile, and tracks which
 * one is selected. Awake starts loading the row templates, and fill waits for them before it
 * rebuilds the rows. A toggle change updates selectedMod and the assign button together, and the
 * assign button moves the popup on to its confirm step.
 */
#include "roster_ui/RosterModsListPanel.h"

#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "registration/RegisterDigitalDropScannerPopup.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterModsItem.h"
#include "roster_ui/RosterModsPopup.h"

namespace tromo {

using namespace platform;

void RosterModsListPanel::bind(TypeBuilder<RosterModsListPanel>& b) {
    b.TROMO_FIELD(itemPrefab)
        .TROMO_FIELD(sepPrefab)
        .TROMO_FIELD(itemParents)
        .TROMO_FIELD(assignButton)
        .TROMO_METHOD(OnAssignButtonClicked)
        .TROMO_METHOD(onRegisterClicked);
}

void RosterModsListPanel::Awake() {
    column_.load(itemPrefab, sepPrefab);
}

void RosterModsListPanel::OnDestroy() {
    column_.release();
}

void RosterModsListPanel::init(const Tile& tile) {
    StartRoutine(fill(tile));
}

// The tile is a copy, as the caller's reference may be gone after the wait. Nothing suspends after
// that wait, so clearing and refilling happen in one go.
Routine RosterModsListPanel::fill(Tile tile) {
    co_await column_.templatesLoaded();
    // The old subscriptions go before the rows they belong to, and the selection is reset with
    // them.
    toggleSubscriptions_.clear();
    column_.clear(items, seps);
    selectedMod.reset();
    Utils::setButtonInteractable(assignButton.get(), false, 1, 0);
    for (const Mod& mod : RosterManager::UnassignedMods())
        addEntry(mod, false);
    // A tile may carry no mod list at all.
    if (tile.Mods) {
        for (const Mod& mod : *tile.Mods)
            addEntry(mod, true);
    }
}

void RosterModsListPanel::addEntry(const Mod& mod, bool assigned) {
    GameObject* parent = itemParents ? itemParents.get() : &gameObject();
    GameObject* object = column_.add(*parent, items, seps);
    RosterModsItem* entry = object ? object->GetComponent<RosterModsItem>() : nullptr;
    if (!entry)
        return;
    object->setName(mod.Name);
    entry->init(mod, assigned);
    Toggle* toggle = object->GetComponent<Toggle>();
    if (!toggle)
        return;
    // Set without an event, so the plain look has to be applied by hand on the next line.
    toggle->SetIsOnWithoutNotify(false);
    entry->onValueChanged(false);
    toggle->setEnabled(!assigned);
    // Assigned mods are display only: they get neither a group nor a subscription and cannot
    // become selectedMod.
    if (assigned)
        return;
    // One selection at a time: the list's group switches the previous one off first.
    toggle->group = parent->GetComponent<ToggleGroup>();
    // The subscription may outlast the row, so the row is held by a Ref that is tested before use.
    Ref<RosterModsItem> held(entry);
    toggleSubscriptions_.push_back(toggle->onValueChanged.subscribe([this, held](bool check) {
        if (RosterModsItem* item = held.get())
            onItemToggle(*item, check);
    }));
}

void RosterModsListPanel::onItemToggle(RosterModsItem& item, bool check) {
    // Going from A to B, A's "off" clears the selection and B's "on" then sets it. In the reverse
    // order the list would end with nothing selected.
    if (check)
        selectedMod = item.mod;
    else
        selectedMod.reset();
    Utils::setButtonInteractable(assignButton.get(), check, 1, 0);
}

void RosterModsListPanel::OnAssignButtonClicked() {
    // The confirm step needs a chosen mod, so without one the popup stays on the list.
    if (!selectedMod)
        return;
    if (RosterModsPopup* popup = GetComponentInParent<RosterModsPopup>())
        popup->setCurrentState(RosterModsPopup::STATE::CONFIRM);
}

void RosterModsListPanel::filterTypeChanged(FILTER_TYPE fType) {
    currentFilterType = fType;
}

void RosterModsListPanel::onRegisterClicked() {
    RegisterDigitalDropScannerPopup::Create();
}

std::vector<RosterModsItem*> RosterModsListPanel::entries() const {
    std::vector<RosterModsItem*> found;
    for (const Ref<GameObject>& object : items) {
        // Rows already destroyed, or without the component, are left out, so the result can be
        // shorter than items.
        if (GameObject* o = object.get())
            if (RosterModsItem* entry = o->GetComponent<RosterModsItem>())
                found.push_back(entry);
    }
    return found;
}

} // namespace tromo
