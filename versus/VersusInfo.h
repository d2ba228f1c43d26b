#pragma once

#include "data/PlayerConfig.h"
#include "platform/clouddb/CloudDocument.h"

#include <string>
#include <vector>

namespace tromo {

// Which players face each other in a versus contact of the AR view (one document of the collection
// "versus"), the trigger both figures fire, and when the pairing is on.
struct VersusInfo {
    std::string Id;
    std::vector<std::string> players;
    std::string trigger = "VERSUS";
    platform::CloudTime start = platform::cloudTimeMin();
    platform::CloudTime end = platform::cloudTimeMax();
    bool disabled = false;

    // Fields that are missing keep their defaults; fields of the wrong kind are logged and keep them too.
    void init(const platform::CloudDocument& document);
    // Not disabled, and now (UTC) within [start, end].
    bool isAvailable() const;
    // Whether one of `players` is a name the configuration answers to.
    bool check(const PlayerConfig& config) const;
};

} // namespace tromo
