/*
 * Picks the prefab for a level and places it under the item position, or destroys its own object
 * when the level has no entry.
 */
#include "units/LevelText.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Prefab.h"

namespace tromo {

using namespace platform;

void LevelText::bind(TypeBuilder<LevelText>& b) {
    b.TROMO_FIELD(itemPosition)
        .TROMO_FIELD(ROOKIE_prefab)
        .TROMO_FIELD(MVP_prefab)
        .TROMO_FIELD(RISING_STAR_prefab)
        .TROMO_FIELD(ALL_STAR_prefab)
        .TROMO_FIELD(ALL_HVL_prefab)
        .TROMO_FIELD(ALL_PRO_prefab)
        .TROMO_FIELD(CHAMPION_prefab)
        .TROMO_FIELD(LEGENDARY_prefab);
}

const nlohmann::json* LevelText::templateOf(LEVEL level) const {
    switch (level) {
    case LEVEL::ROOKIE:
        return &ROOKIE_prefab;
    case LEVEL::RISING_STAR:
        return &RISING_STAR_prefab;
    case LEVEL::ALL_STAR:
        return &ALL_STAR_prefab;
    case LEVEL::ALL_HVL:
        return &ALL_HVL_prefab;
    case LEVEL::MVP:
        return &MVP_prefab;
    case LEVEL::CHAMPION:
        return &CHAMPION_prefab;
    case LEVEL::LEGENDARY:
        return &LEGENDARY_prefab;
    case LEVEL::ALL_PRO:
        return &ALL_PRO_prefab;
    // Null means that the level has no text at all, which init treats differently from a pointer
    // to a field holding JSON null.
    default:
        return nullptr;
    }
}

bool LevelText::init(LEVEL level) {
    const nlohmann::json* text = templateOf(level);
    if (!text) {
        Engine::current().Destroy(&gameObject());
        return false;
    }
    // A listed level whose prefab was left unset shows nothing, yet the object stays and the
    // answer is still true.
    if (!text->is_null()) {
        // Without an item position the text hangs on this object itself.
        GameObject& parent = itemPosition ? itemPosition->gameObject() : gameObject();
        Instantiate(Prefab{"LevelText", *text}, &parent);
    }
    return true;
}

} // namespace tromo
