/*
 * Copies a tile into a chooser row, keeping the whole tile for later comparison and writing its
 * player and level to the labels.
 */
#include "versus/PlayerListItem.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void PlayerListItem::bind(TypeBuilder<PlayerListItem>& b) {
    bindRow(b);
    b.TROMO_FIELD(playerNameLabel).TROMO_FIELD(playerLevelLabel);
}

void PlayerListItem::show(const Tile& shownTile) {
    tile = shownTile;
    if (Text* name = playerNameLabel.get())
        name->setText(shownTile.Player);
    if (Text* level = playerLevelLabel.get())
        level->setText(shownTile.Level);
}

// Either entry can be null; the painting in ToggleRow skips those.
std::vector<Text*> PlayerListItem::labels() const {
    return {playerNameLabel.get(), playerLevelLabel.get()};
}

} // namespace tromo
