#pragma once

#include "data/Definitions.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

#include <nlohmann/json.hpp>

namespace tromo {

// The floating name of a tile's level over its figure.
class LevelText : public platform::Component {
    TROMO_COMPONENT(LevelText)
public:
    platform::Ref<platform::Transform> itemPosition;
    nlohmann::json ROOKIE_prefab;
    nlohmann::json MVP_prefab;
    nlohmann::json RISING_STAR_prefab;
    nlohmann::json ALL_STAR_prefab;
    nlohmann::json ALL_HVL_prefab;
    nlohmann::json ALL_PRO_prefab;
    nlohmann::json CHAMPION_prefab;
    nlohmann::json LEGENDARY_prefab;

    // Shows the level's text and answers true; a level without one (BASIC, ALL_TIME_GREAT) removes the
    // level text object and answers false.
    bool init(LEVEL level);

private:
    const nlohmann::json* templateOf(LEVEL level) const;
};

} // namespace tromo
