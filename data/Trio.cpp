/*
 * Tests a pair against the trio's players alone; disabled is not consulted.
 */
#include "data/Trio.h"

#include "data/Duo.h"

namespace tromo {

bool Trio::canTrio(const PlayerConfig* a, const PlayerConfig* b) const {
    return detail::namesPair(players, a, b);
}

} // namespace tromo
