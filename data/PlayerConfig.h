#pragma once

#include "data/Definitions.h"
#include "platform/json/JsonMapper.h"

#include <string>
#include <string_view>
#include <vector>

namespace tromo {

// One player's configuration: the figure's name, hand, height and animation counts per level, its league
// and flags. A new configuration has exactly the defaults below; they also stand for members that the
// configuration document leaves out.
struct PlayerConfig {
    // The player's name as printed on tiles; the lookup key.
    std::string NAME;
    // Another name the player is found by.
    std::string ALIAS_NAME;
    std::string HAND = std::string(HAND::RIGHT);
    // A decimal number with a point, whatever the locale; see height().
    std::string HEIGHT;
    // A tile without a player figure: the AR view loads no figure for it.
    bool IS_TILE = false;
    // A player figure (contact animations and the animation viewer consider only these).
    bool IS_PLAYER = true;
    // Idle animation counts: BASIC_COUNT serves BASIC, ROOKIE, ALL_PRO and ALL_TIME_GREAT.
    std::string BASIC_COUNT = "8";
    std::string RISING_STAR_COUNT = "5";
    std::string ALL_STAR_COUNT = "5";
    std::string ALL_HVL_COUNT = "6";
    std::string MVP_COUNT = "5";
    std::string LEGENDARY_COUNT = "5";
    std::string CHAMPION_COUNT = "5";
    // The team, used when a tile has none.
    std::string TEAM;
    // The appearance effect even below LEGENDARY.
    bool APPEAR_VFX = false;
    // Hidden in the roster list while the user owns none of the player's tiles.
    bool HIDDEN_ROSTER = false;
    // The figure's assets are complete; the animation viewer lists only ready players.
    bool IS_READY = true;
    // The league code (GAMES).
    std::string GAME = std::string(GAMES::HVL);
    // Player names that box figures place around them, for series 1 and for series 2.
    std::vector<std::string> players;
    std::vector<std::string> s2_players;
    // The animator trigger that this figure's partner plays when the two touch; empty for none.
    std::string contactAnimTrigger;

    bool IS_HVL() const { return GAME == GAMES::HVL; }
    bool IS_QRT() const { return GAME == GAMES::QRT; }
    bool IS_MEETING() const { return GAME == GAMES::ZEK || GAME == GAMES::GMW; }
    bool isLeftHand() const { return HAND == HAND::LEFT; }
    // Half of HEIGHT; 1 when HEIGHT is empty or not a number.
    float height() const;

    // Loose, symmetric containment of the text in NAME or in ALIAS_NAME.
    bool isNamed(std::string_view n) const;
    // The number of idle animations at the level: 6 for a meeting figure at every level; else the level's
    // count text as a decimal integer, 8 (BASIC group) or 5 (the others) when it is empty, and 5 when it
    // is not a number from 0 to 9.
    int getAnimCount(LEVEL level) const;
    // s2_players for series 2, players otherwise.
    const std::vector<std::string>& getPlayers(int series) const;
};
TROMO_JSON_RECORD(PlayerConfig, NAME, ALIAS_NAME, HAND, HEIGHT, IS_TILE, IS_PLAYER, BASIC_COUNT,
                  RISING_STAR_COUNT, ALL_STAR_COUNT, ALL_HVL_COUNT, MVP_COUNT, LEGENDARY_COUNT,
                  CHAMPION_COUNT, TEAM, APPEAR_VFX, HIDDEN_ROSTER, IS_READY, GAME, players, s2_players,
                  contactAnimTrigger)

} // namespace tromo
