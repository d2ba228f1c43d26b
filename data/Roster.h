#pragma once

#include "data/Definitions.h"
#include "data/Mod.h"
#include "data/Tile.h"
#include "platform/json/JsonMapper.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tromo {

// The user's tiles and unassigned mods, as the roster request answers. A new roster replaces the old one
// wholesale; screens hold references into it and never own it.
struct Roster {
    // The user's public collector id.
    std::string TromoID;
    std::string CognitoUserName;
    std::string Email;
    // The number of registered tiles as the server counts them.
    std::int32_t TileCount = 0;
    std::vector<Tile> Tiles;
    std::vector<Mod> UnassignedMods;

    // A new list: the demo tiles, if there are any, followed by Tiles. Every roster, signed in or not,
    // therefore lists the demo tiles first.
    std::vector<Tile> AllTiles() const;
    std::vector<Tile> AllTiles(const std::vector<Tile>& demoTiles) const;

    // How many of AllTiles are not demo tiles and have the level (a missing or unknown level counts as
    // BASIC).
    int CountByLevel(LEVEL level) const;

    // Where AllTiles() finds the demo tiles. The roster manager owns them and installs this when it wakes;
    // the records cannot reach up to it, the roster client being built on them. None means no demo tiles.
    using DemoTilesSource = std::function<const std::vector<Tile>*()>;
    static void setDemoTilesSource(DemoTilesSource source);
};
TROMO_JSON_RECORD(Roster, TromoID, CognitoUserName, Email, TileCount, Tiles, UnassignedMods)

} // namespace tromo
