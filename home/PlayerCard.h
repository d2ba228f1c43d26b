#pragma once

#include <string>

namespace tromo::platform {
class GameObject;
}

namespace tromo {

struct PlayerConfig;

// The stand-in for a player's figure on an event display until figures can be placed there: a labelled
// card under `parent`, named after the player (the name the displays look for when they run again).
platform::GameObject& makePlayerCard(platform::GameObject& parent, const PlayerConfig& config);

} // namespace tromo
