/*
 * Derives usable values from the texts of a player's configuration. The numeric methods parse with
 * from_chars and fall back to fixed values when the text cannot be used, so callers get an answer
 * without error handling.
 */
#include "data/PlayerConfig.h"

#include "data/NameMatching.h"

#include <charconv>

namespace tromo {

float PlayerConfig::height() const {
    if (HEIGHT.empty())
        return 1.0f;
    // from_chars reads the point notation whatever the locale of the machine.
    float value = 0;
    const char* end = HEIGHT.data() + HEIGHT.size();
    const auto [ptr, ec] = std::from_chars(HEIGHT.data(), end, value);
    // The number must fill the whole text: "6.5" gives 3.25, but "6.5ft" stops before the end and
    // gives 1.
    if (ec != std::errc() || ptr != end)
        return 1.0f;
    return value / 2.0f;
}

bool PlayerConfig::isNamed(std::string_view n) const {
    return Utils::isStringContains(NAME, n) || Utils::isStringContains(ALIAS_NAME, n);
}

int PlayerConfig::getAnimCount(LEVEL level) const {
    if (IS_MEETING())
        return 6;
    const std::string* count = &BASIC_COUNT;
    switch (level) {
    case LEVEL::RISING_STAR:
        count = &RISING_STAR_COUNT;
        break;
    case LEVEL::ALL_STAR:
        count = &ALL_STAR_COUNT;
        break;
    case LEVEL::ALL_HVL:
        count = &ALL_HVL_COUNT;
        break;
    case LEVEL::MVP:
        count = &MVP_COUNT;
        break;
    case LEVEL::CHAMPION:
        count = &CHAMPION_COUNT;
        break;
    case LEVEL::LEGENDARY:
        count = &LEGENDARY_COUNT;
        break;
    case LEVEL::BASIC:
    case LEVEL::ROOKIE:
    case LEVEL::ALL_PRO:
    case LEVEL::ALL_TIME_GREAT:
        break;
    }
    // This compares addresses, not texts, to see which group was chosen. With an empty count text,
    // ROOKIE still points at BASIC_COUNT and gets 8, while MVP gets 5.
    if (count->empty())
        return count == &BASIC_COUNT ? 8 : 5;
    int value = 0;
    const char* end = count->data() + count->size();
    const auto [ptr, ec] = std::from_chars(count->data(), end, value);
    // NOTE: text that is not a number gets the same answer as a number out of range.
    if (ec != std::errc() || ptr != end || value < 0 || value > 9)
        return 5;
    return value;
}

// The reference points into this record, so it must not outlive it.
const std::vector<std::string>& PlayerConfig::getPlayers(int series) const {
    return series == 2 ? s2_players : players;
}

} // namespace tromo
