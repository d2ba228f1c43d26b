/*
 * Carries one mod from selection to assignment. init puts the tile in the headings and starts the
 * list, and setCurrentState swaps the list for the confirmation, which receives the selected mod
 * and the tile. confirmAssign sends their ids through RosterManager, and the answer comes back by
 * the event subscribed in Awake. The stored tile joins both ends: its id goes out with the request
 * and later picks this popup's answer out of the shared event.
 */
#include "roster_ui/RosterModsPopup.h"

#include "app/MessagePopup.h"
#include "data/Messages.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "registration/ReplacingPopup.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/ModsDetailsPopupItem.h"
#include "roster_ui/RosterModsConfirmPanel.h"
#include "roster_ui/RosterModsListPanel.h"

namespace tromo {

using namespace platform;

Ref<RosterModsPopup> RosterModsPopup::instance;

void RosterModsPopup::bind(TypeBuilder<RosterModsPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(listPanel).TROMO_FIELD(confirmPanel).TROMO_FIELD(titleTMP).TROMO_FIELD(subTitleTMP);
}

void RosterModsPopup::Create(Tile tile) {
    // The callback owns its copy of the tile, so it doesn't depend on the caller's object when the
    // popup is initialised.
    openReplacing("RosterModsPopup", instance,
                  [tile = std::move(tile)](RosterModsPopup& popup) { popup.init(tile); });
}

void RosterModsPopup::Awake() {
    if (!instance)
        instance = this;
    if (RosterManager* roster = RosterManager::instance.get())
        redeemSubscription_ = roster->onRedeemSuccess.subscribe(
            [this](const RedeemResult& result) { onRedeemSuccess(result); });
}

void RosterModsPopup::OnDestroy() {
    // Another popup may hold the reference by now, and destroying this one must not clear it.
    if (instance.get() == this)
        instance = nullptr;
}

void RosterModsPopup::init(const Tile& newTile) {
    tile = newTile;
    if (Text* title = titleTMP.get())
        title->setText("MODS for " + tile.Player + " " + tile.Level);
    if (Text* subTitle = subTitleTMP.get())
        subTitle->setText(tile._id);
    // The list's object is made active first, then asked to fill.
    setCurrentState(STATE::SHOW_MODS);
    if (RosterModsListPanel* list = listPanel.get())
        list->init(tile);
}

void RosterModsPopup::setCurrentState(STATE state) {
    currentState_ = state;
    RosterModsListPanel* list = listPanel.get();
    RosterModsConfirmPanel* confirm = confirmPanel.get();
    if (list)
        list->gameObject().SetActive(state == STATE::SHOW_MODS);
    if (confirm) {
        confirm->gameObject().SetActive(state == STATE::CONFIRM);
        if (state == STATE::CONFIRM && list && list->selectedMod)
            confirm->init(*list->selectedMod, tile);
    }
}

void RosterModsPopup::confirmAssign() {
    const RosterModsListPanel* list = listPanel.get();
    if (!list || !list->selectedMod)
        return;
    // The request names the mod by its database id, not by its printed code.
    const Mod& mod = *list->selectedMod;
    RosterManager::StartRedeemAssignModToTile(tile._id, mod.Name, std::to_string(mod._id));
}

void RosterModsPopup::onRedeemSuccess(const RedeemResult& result) {
    // NOTE: a mod card registered elsewhere meanwhile is also an "Assign", without a tile; only an attach to
    // this popup's tile is its business.
    if (result.action != RedeemAction::Assign || result.tileId != tile._id)
        return;
    // Refusals arrive through this event too, so the status decides which message is shown.
    if (result.Status != REDEEM_STATUS::SUCCESS) {
        MessagePopup::Create(std::string(POPUPTITLE::SORRY), result.Status, nullptr);
        return;
    }
    // A result without a mod or tile falls back to default values, so the message can still be
    // built.
    const Mod mod = result.mod.value_or(Mod{});
    const Tile assignedTo = result.tile.value_or(Tile{});
    // The message may outlast this popup; the Ref lets its callback find out and do nothing.
    Ref<RosterModsPopup> self(this);
    MessagePopup::Create(std::string(POPUPTITLE::SUCCESS),
                         mod.Name + " " + mod.ModID + " has been assigned to " + assignedTo.Player + " " +
                             assignedTo.Level + " " + assignedTo._id,
                         [self] {
                             if (RosterModsPopup* popup = self.get())
                                 popup->Close();
                         });
}

} // namespace tromo
