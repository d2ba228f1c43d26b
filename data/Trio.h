#pragma once

#include "platform/json/JsonMapper.h"

#include <string>
#include <vector>

namespace tromo {

struct PlayerConfig;

// Three players whose tiles, laid together, are replaced by one combined trio figure.
struct Trio {
    std::vector<std::string> players;
    // The trio's animator trigger.
    std::string trigger;
    // A disabled trio is ignored by the lookups.
    bool disabled = false;

    // The pairing rule of duos (Duo::canDuo) over this trio's players.
    bool canTrio(const PlayerConfig* a, const PlayerConfig* b) const;
};
TROMO_JSON_RECORD(Trio, players, trigger, disabled)

} // namespace tromo
