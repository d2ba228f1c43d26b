#include "data/Duo.h"

#include "data/PlayerConfig.h"

#include <charconv>

namespace tromo {

int Duo::DuoAnimCount() const {
    int value = 0;
    const char* end = DUO_ANIM_COUNT.data() + DUO_ANIM_COUNT.size();
    const auto [ptr, ec] = std::from_chars(DUO_ANIM_COUNT.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 2;
}

bool Duo::canDuo(const PlayerConfig* a, const PlayerConfig* b) const {
    return detail::namesPair(players, a, b);
}

namespace detail {

bool namesPair(const std::vector<std::string>& players, const PlayerConfig* a, const PlayerConfig* b) {
    if (!a || !b || a == b)
        return false;
    bool foundA = false;
    bool foundB = false;
    for (const std::string& name : players) {
        // A name that a takes is used up: it is never offered to b as well, so two players whose names
        // both match one entry need two entries to pair.
        if (!foundA && a->isNamed(name)) {
            foundA = true;
            continue;
        }
        if (!foundB && b->isNamed(name))
            foundB = true;
    }
    return foundA && foundB;
}

} // namespace detail
} // namespace tromo
