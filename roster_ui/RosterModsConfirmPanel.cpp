/*
 * Words the question for a chosen mod and passes the answer to the popup above it in the
 * hierarchy: back returns to the list, confirm calls confirmAssign. The panel does not keep the
 * mod, and outside a RosterModsPopup both buttons do nothing.
 */
#include "roster_ui/RosterModsConfirmPanel.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "roster_ui/RosterModsPopup.h"

namespace tromo {

using namespace platform;

void RosterModsConfirmPanel::bind(TypeBuilder<RosterModsConfirmPanel>& b) {
    b.TROMO_FIELD(messageLabel).TROMO_METHOD(onBackClicked).TROMO_METHOD(onConfirmClicked);
}

void RosterModsConfirmPanel::init(const Mod& mod, const Tile&) {
    if (Text* message = messageLabel.get())
        message->setText("Are you sure you want to assign " + mod.Name + "?");
}

void RosterModsConfirmPanel::onBackClicked() {
    if (RosterModsPopup* popup = GetComponentInParent<RosterModsPopup>())
        popup->setCurrentState(RosterModsPopup::STATE::SHOW_MODS);
}

void RosterModsConfirmPanel::onConfirmClicked() {
    if (RosterModsPopup* popup = GetComponentInParent<RosterModsPopup>())
        popup->confirmAssign();
}

} // namespace tromo
