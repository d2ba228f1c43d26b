#pragma once

#include "platform/json/JsonMapper.h"

#include <string>

namespace tromo {

// One entry of the tips file: a text and how often it is drawn, relative to the others.
struct TipOfTheDay {
    int weightedChance = 0;
    std::string message;
};
TROMO_JSON_RECORD(TipOfTheDay, weightedChance, message)

} // namespace tromo
