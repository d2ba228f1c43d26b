#pragma once

#include "platform/json/JsonMapper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tromo {

// One special feature of a tile design, shown in the tile details.
struct MasterTileTromo {
    std::string Title;
    std::int32_t Base = 0;
    std::vector<std::string> Descs;
};
TROMO_JSON_RECORD(MasterTileTromo, Title, Base, Descs)

// The catalogue entry of a tile design: one element of the master-tile document.
struct MasterTile {
    std::string Player;
    std::string Level;
    // The team.
    std::string Tm;
    std::string Conference;
    std::string Division;
    std::string Season;
    // The player type shown in the tile details.
    std::string TYPE;
    std::int32_t CP = 0;
    // The short design id; the SKU index maps slugs to SKUs.
    std::string Slug;
    // The edition label of the design.
    std::string Version;
    std::string SKU;
    std::vector<std::string> BallinVS;
    std::vector<std::string> SoftVS;
    std::vector<MasterTileTromo> Tromos;
};
TROMO_JSON_RECORD(MasterTile, Player, Level, Tm, Conference, Division, Season, TYPE, CP, Slug, Version, SKU,
                  BallinVS, SoftVS, Tromos)

} // namespace tromo
