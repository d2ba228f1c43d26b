/*
 * Shows one mod in the list and gives it a selected or plain look. Awake ties that look to the
 * object's own toggle, init fills in the mod, and RosterModsListPanel handles the selection
 * itself.
 */
#include "roster_ui/RosterModsItem.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "roster_ui/ModsDetailsPopupItem.h"

namespace tromo {

using namespace platform;

void RosterModsItem::bind(TypeBuilder<RosterModsItem>& b) {
    b.TROMO_FIELD(backgroundObj)
        .TROMO_FIELD(selectColor)
        .TROMO_FIELD(notSelectColor)
        .TROMO_FIELD(checkBoxObject)
        .TROMO_FIELD(item);
}

void RosterModsItem::Awake() {
    if (Toggle* toggle = GetComponent<Toggle>())
        toggleSubscription_ = toggle->onValueChanged.subscribe([this](bool check) { onValueChanged(check); });
}

std::string RosterModsItem::Id() const {
    return modIdText(mod);
}

void RosterModsItem::init(const Mod& newMod, bool assigned) {
    // Keeps a copy, which the list panel later reads as the selection.
    mod = newMod;
    if (ModsDetailsPopupItem* content = item.get())
        content->init(mod);
    if (GameObject* checkBox = checkBoxObject.get())
        checkBox->SetActive(!assigned);
}

// Also called directly by the list panel, which resets the toggle without an event and so has to
// set the plain look itself.
void RosterModsItem::onValueChanged(bool check) {
    if (ModsDetailsPopupItem* content = item.get()) {
        for (const Ref<Text>& label : {content->NameTMP, content->idTMP, content->DescTMP}) {
            if (Text* text = label.get())
                text->color = check ? selectColor : notSelectColor;
        }
    }
    if (GameObject* background = backgroundObj.get())
        background->SetActive(check);
}

} // namespace tromo
