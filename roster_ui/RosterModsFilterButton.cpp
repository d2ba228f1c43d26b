/*
 * Links a toggle to the mods list: a change recolours the label, and switching on also hands
 * filterType to the popup's list panel.
 */
#include "roster_ui/RosterModsFilterButton.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "roster_ui/RosterModsListPanel.h"
#include "roster_ui/RosterModsPopup.h"

namespace tromo {

using namespace platform;

void RosterModsFilterButton::bind(TypeBuilder<RosterModsFilterButton>& b) {
    b.TROMO_FIELD(text)
        .TROMO_FIELD(selectColor)
        .TROMO_FIELD(notSelectColor)
        .TROMO_FIELD(filterType)
        .TROMO_FIELD(toogle);
}

void RosterModsFilterButton::Start() {
    if (Toggle* toggle = toogle.get()) {
        toggleSubscription_ = toggle->onValueChanged.subscribe([this](bool check) { onValueChanged(check); });
        // The starting state raises no event here, so the label gets its first colour directly.
        if (Text* label = text.get())
            label->color = toggle->isOn ? selectColor : notSelectColor;
    }
}

void RosterModsFilterButton::onValueChanged(bool check) {
    if (Text* label = text.get())
        label->color = check ? selectColor : notSelectColor;
    // In a move from one filter to another, the button switched off stops here and only the new
    // one reports.
    if (!check)
        return;
    if (RosterModsPopup* popup = RosterModsPopup::instance.get())
        if (RosterModsListPanel* list = popup->listPanel.get())
            list->filterTypeChanged(filterType);
}

} // namespace tromo
