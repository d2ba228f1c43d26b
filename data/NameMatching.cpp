#include "data/NameMatching.h"

#include "platform/text/TextHelpers.h"

#include <array>

namespace tromo::Utils {
namespace {

bool isAsciiAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The number of bytes of the UTF-8 sequence that starts at text[i]. An ill-formed sequence counts as a
// single byte, so that every byte is covered exactly once whatever the input.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 1;
    if (i + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// Keeps ASCII letters and digits, and puts the replacement in place of every other code point.
std::string replaceNonAlnum(std::string_view text, std::string_view replacement) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isAsciiAlnum(c)) {
            result += static_cast<char>(c);
            ++i;
        } else {
            result += replacement;
            i += sequenceLength(text, i);
        }
    }
    return result;
}

std::string simplifiedLower(std::string_view text) {
    return platform::text::asciiLower(simpleString(text, ""));
}

struct LevelName {
    std::string_view text;
    LEVEL level;
};

// The order in which LevelFromTargetName tries the names; the first hit wins.
constexpr std::array<LevelName, 9> TARGET_NAME_ORDER = {{
    {LEVEL_STR::LEGENDARY, LEVEL::LEGENDARY},
    {LEVEL_STR::CHAMPION, LEVEL::CHAMPION},
    {LEVEL_STR::ALL_HVL, LEVEL::ALL_HVL},
    {LEVEL_STR::ALL_PRO, LEVEL::ALL_PRO},
    {LEVEL_STR::ALL_STAR, LEVEL::ALL_STAR},
    {LEVEL_STR::MVP, LEVEL::MVP},
    {LEVEL_STR::ROOKIE, LEVEL::ROOKIE},
    {LEVEL_STR::RISING_STAR, LEVEL::RISING_STAR},
    {LEVEL_STR::ALL_TIME_GREAT, LEVEL::ALL_TIME_GREAT},
}};

// Indexed by the level's value.
constexpr std::array<std::string_view, 10> LEVEL_NAMES = {
    LEVEL_STR::BASIC,          LEVEL_STR::ROOKIE,    LEVEL_STR::RISING_STAR,
    LEVEL_STR::ALL_STAR,       LEVEL_STR::ALL_HVL,   LEVEL_STR::MVP,
    LEVEL_STR::CHAMPION,       LEVEL_STR::LEGENDARY, LEVEL_STR::ALL_PRO,
    LEVEL_STR::ALL_TIME_GREAT,
};

} // namespace

std::string RemoveDiacritics(std::string_view text) {
    return platform::text::removeDiacritics(text);
}

std::string simpleString(std::string_view text, std::string_view replacement) {
    return replaceNonAlnum(RemoveDiacritics(text), replacement);
}

// NOTE: Two non-empty texts that simplify to nothing ("---", "Ø", a name written wholly in another
// script) never match, and such a text contains nothing: taken literally, the empty simplified form
// would be contained in every name and equal to every other such name, so one punctuation-only or
// non-Latin name would match the whole catalogue.
bool isStringContains(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return false;
    const std::string simpleA = simplifiedLower(a);
    const std::string simpleB = simplifiedLower(b);
    if (simpleA.empty() || simpleB.empty()) return false;
    return simpleA.find(simpleB) != std::string::npos || simpleB.find(simpleA) != std::string::npos;
}

bool isStringSimpleEqual(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return false;
    const std::string simpleA = simplifiedLower(a);
    return !simpleA.empty() && simpleA == simplifiedLower(b);
}

bool searchString(std::string_view keyword, std::string_view value) {
    const std::string simpleKeyword = simplifiedLower(keyword);
    if (simpleKeyword.empty()) return false;
    const std::string simpleValue = simplifiedLower(value);
    std::size_t from = 0;
    for (const char c : simpleKeyword) {
        const std::size_t found = simpleValue.find(c, from);
        if (found == std::string::npos) return false;
        from = found + 1;
    }
    return true;
}

std::string_view playerLevelToStr(LEVEL level) {
    const int value = static_cast<int>(level);
    if (value < 1 || value >= static_cast<int>(LEVEL_NAMES.size())) return LEVEL_STR::BASIC;
    return LEVEL_NAMES[static_cast<std::size_t>(value)];
}

LEVEL playerLevelFromString(std::string_view text) {
    const std::string hyphenated = replaceNonAlnum(text, "-");
    for (std::size_t value = 1; value < LEVEL_NAMES.size(); ++value) {
        if (hyphenated == LEVEL_NAMES[value]) return static_cast<LEVEL>(value);
    }
    return LEVEL::BASIC;
}

LEVEL LevelFromTargetName(std::string_view name) {
    for (const auto& [text, level] : TARGET_NAME_ORDER) {
        if (isStringContains(name, text)) return level;
    }
    return LEVEL::BASIC;
}

} // namespace tromo::Utils
