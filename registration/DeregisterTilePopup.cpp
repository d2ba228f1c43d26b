#include "registration/DeregisterTilePopup.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "roster_api/RosterManager.h"

namespace tromo {

using namespace platform;

Ref<DeregisterTilePopup> DeregisterTilePopup::instanceObject;

void DeregisterTilePopup::bind(TypeBuilder<DeregisterTilePopup>& b) {
    bindBase(b);
    b.TROMO_METHOD(onConfirmClicked).TROMO_METHOD(close);
}

void DeregisterTilePopup::Create(std::string id) {
    if (DeregisterTilePopup* shown = instanceObject.get()) {
        instanceObject = nullptr;
        shown->Close();
    }
    GeneralCreate("DeregisterTilePopup", [id = std::move(id)](GameObject& object) {
        DeregisterTilePopup* popup = object.GetComponent<DeregisterTilePopup>();
        if (!popup)
            return;
        // Another tile may have been asked for while this template was still loading: the latest ask wins.
        if (DeregisterTilePopup* shown = instanceObject.get(); shown && shown != popup)
            shown->Close();
        instanceObject = popup;
        popup->init(id);
    });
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
    if (instanceObject.get() == this)
        instanceObject = nullptr;
}

} // namespace tromo
