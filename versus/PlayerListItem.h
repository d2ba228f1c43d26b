#pragma once

#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

#include <optional>

namespace tromo::platform {
class Text;
class Toggle;
} // namespace tromo::platform

namespace tromo {

// One row of the AR room's tile chooser: a player and a level, drawn selected while its toggle is on.
class PlayerListItem : public platform::Component {
    TROMO_COMPONENT(PlayerListItem)
public:
    platform::Ref<platform::GameObject> backgroundObj;
    platform::Ref<platform::Text> playerNameLabel;
    platform::Ref<platform::Text> playerLevelLabel;
    platform::Color selectColor = platform::Color::white();
    platform::Color notSelectColor = platform::Color::white();
    std::optional<Tile> tile;

    void show(const Tile& shownTile);
    platform::Toggle* toggle() const;

protected:
    void Awake() override;

private:
    void paint(bool on);

    platform::Subscription look_;
};

} // namespace tromo
