#include "versus/PlayerListItem.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "versus/ToggleRows.h"

namespace tromo {

using namespace platform;

void PlayerListItem::bind(TypeBuilder<PlayerListItem>& b) {
    b.TROMO_FIELD(backgroundObj).TROMO_FIELD(playerNameLabel).TROMO_FIELD(playerLevelLabel);
    b.TROMO_FIELD(selectColor).TROMO_FIELD(notSelectColor);
}

void PlayerListItem::Awake() {
    if (Toggle* own = toggle()) {
        look_ = own->onValueChanged.subscribe([this](bool on) { paint(on); });
        paint(own->isOn);
    }
}

Toggle* PlayerListItem::toggle() const {
    return gameObject().GetComponent<Toggle>();
}

void PlayerListItem::show(const Tile& shownTile) {
    tile = shownTile;
    if (Text* name = playerNameLabel.get())
        name->setText(shownTile.Player);
    if (Text* level = playerLevelLabel.get())
        level->setText(shownTile.Level);
}

void PlayerListItem::paint(bool on) {
    ToggleRows::paint({playerNameLabel.get(), playerLevelLabel.get()}, backgroundObj.get(), on, selectColor,
                      notSelectColor);
}

} // namespace tromo
