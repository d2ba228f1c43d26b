/*
 * Holds one tile id while the player decides, then passes it to the roster client's static redeem
 * call and closes. Create goes through openReplacing, so init runs once the template has produced
 * the popup, and the static instanceObject names the one on show.
 */
#include "registration/DeregisterTilePopup.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "registration/ReplacingPopup.h"
#include "roster_api/RosterManager.h"

namespace tromo {

using namespace platform;

Ref<DeregisterTilePopup> DeregisterTilePopup::instanceObject;

void DeregisterTilePopup::bind(TypeBuilder<DeregisterTilePopup>& b) {
    bindBase(b);
    b.TROMO_METHOD(onConfirmClicked).TROMO_METHOD(close);
}

void DeregisterTilePopup::Create(std::string id) {
    openReplacing("DeregisterTilePopup", instanceObject,
                  [id = std::move(id)](DeregisterTilePopup& popup) { popup.init(id); });
}

void DeregisterTilePopup::init(std::string id) {
    currentId = std::move(id);
}

void DeregisterTilePopup::onConfirmClicked() {
    // The confirmation goes at once; the roster client's waiting popup covers the request.
    RosterManager::StartRedeemDeregisterTile(currentId);
    close();
}

void DeregisterTilePopup::close() {
    Close();
}

void DeregisterTilePopup::OnDestroy() {
    // A replaced popup may be destroyed after its successor has taken the slot, so only the holder
    // empties it.
    if (instanceObject.get() == this)
        instanceObject = nullptr;
}

} // namespace tromo
