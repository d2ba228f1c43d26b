#pragma once

#include "data/Tile.h"
#include "versus/ToggleRow.h"

#include <optional>

namespace tromo {

// One row of the AR room's tile chooser: a player and a level.
class PlayerListItem : public ToggleRow {
    TROMO_COMPONENT(PlayerListItem)
public:
    platform::Ref<platform::Text> playerNameLabel;
    platform::Ref<platform::Text> playerLevelLabel;
    std::optional<Tile> tile;

    void show(const Tile& shownTile);

protected:
    std::vector<platform::Text*> labels() const override;
};

} // namespace tromo
