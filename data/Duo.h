#pragma once

#include "platform/json/JsonMapper.h"

#include <string>
#include <vector>

namespace tromo {

struct PlayerConfig;

// Two players whose figures animate together when their tiles touch.
struct Duo {
    std::vector<std::string> players;
    // How many duo animations the pair has.
    std::string DUO_ANIM_COUNT = "2";
    // The animator trigger that starts the duo.
    std::string trigger = "DUO";

    // DUO_ANIM_COUNT as a decimal integer; 2 when it is not one.
    int DuoAnimCount() const;
    // Whether the entries of `players` name both figures, each with an entry of its own (see the note in
    // the source). False when either is missing or both are the same configuration.
    bool canDuo(const PlayerConfig* a, const PlayerConfig* b) const;
};
TROMO_JSON_RECORD(Duo, players, DUO_ANIM_COUNT, trigger)

namespace detail {
// The pairing rule that duos and trios share.
bool namesPair(const std::vector<std::string>& players, const PlayerConfig* a, const PlayerConfig* b);
} // namespace detail

} // namespace tromo
