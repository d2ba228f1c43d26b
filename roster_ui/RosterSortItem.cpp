/*
 * Labels one sort entry, repaints it when its toggle changes and passes the change on. The
 * toggle's event leads to onValueChanged, which paints first and then calls the owner's callback,
 * if set. RosterSortPopup also calls onValueChanged directly for a selection made without an
 * event.
 */
#include "roster_ui/RosterSortItem.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "roster_ui/RosterHomeContentContainer.h"

namespace tromo {

using namespace platform;

void RosterSortItem::bind(TypeBuilder<RosterSortItem>& b) {
    b.TROMO_FIELD(backgroundObj).TROMO_FIELD(text).TROMO_FIELD(selectColor).TROMO_FIELD(notSelectColor);
}

Toggle* RosterSortItem::toggle() const { return GetComponent<Toggle>(); }

void RosterSortItem::Awake() {
    if (Toggle* own = toggle())
        toggleSubscription_ = own->onValueChanged.subscribe([this](bool on) { onValueChanged(on); });
    showSelected(false);
}

void RosterSortItem::setType(ROSTER_SORT_TYPE t, std::string sValue, std::string display) {
    type = t;
    searchvalue = std::move(sValue);
    // With display "Series 1" and search value "1" the label reads "Series 1"; with both empty it
    // is the type's name.
    if (Text* label = text.get())
        label->setText(!display.empty() ? display : !searchvalue.empty() ? searchvalue : rosterSortTypeText(t));
}

void RosterSortItem::onValueChanged(bool check) {
    showSelected(check);
    if (onSelectionChanged) onSelectionChanged(*this, check);
}

void RosterSortItem::showSelected(bool selected) {
    if (Text* label = text.get()) label->color = selected ? selectColor : notSelectColor;
    if (GameObject* background = backgroundObj.get()) background->SetActive(selected);
}

} // namespace tromo
