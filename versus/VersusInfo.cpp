/*
 * Fills a pairing from a cloud document and answers whether it is on now and whether it concerns a
 * given player configuration.
 */
#include "versus/VersusInfo.h"

#include <algorithm>
#include <chrono>

namespace tromo {

using namespace platform;

void VersusInfo::init(const CloudDocument& document) {
    Id = document.id;
    CloudFieldReader reader(document, "versus");
    reader.textList("players", players);
    reader.text("trigger", trigger);
    reader.timestamp("start", start);
    reader.timestamp("end", end);
    reader.boolean("disabled", disabled);
    reader.logProblems();
}

bool VersusInfo::isAvailable() const {
    if (disabled)
        return false;
    const auto now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    // Both ends count as inside; a start later than the end makes the pairing unavailable at all
    // times.
    return start <= now && now <= end;
}

// An empty player list matches no configuration.
bool VersusInfo::check(const PlayerConfig& config) const {
    return std::any_of(players.begin(), players.end(),
                       [&](const std::string& name) { return config.isNamed(name); });
}

} // namespace tromo
