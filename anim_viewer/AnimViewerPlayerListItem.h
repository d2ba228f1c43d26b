#pragma once

#include "data/Definitions.h"
#include "data/PlayerConfig.h"
#include "versus/ToggleRow.h"

#include <optional>

namespace tromo {

// One row of the viewer's player list: a level in the level step, a player in the player step.
class AnimViewerPlayerListItem : public ToggleRow {
    TROMO_COMPONENT(AnimViewerPlayerListItem)
public:
    platform::Ref<platform::Text> playerNameLabel;
    std::optional<PlayerConfig> playerConfig;
    std::optional<LEVEL> level;

    void show(LEVEL shownLevel);
    void show(const PlayerConfig& config);

protected:
    std::vector<platform::Text*> labels() const override { return {playerNameLabel.get()}; }
};

} // namespace tromo
