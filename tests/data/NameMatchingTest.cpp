/*
 * Runs tables of cases through the conversions between player levels and their names, then through
 * the loose text comparisons. A row holds the inputs and the expected result, and a failing row
 * streams its input into the message. The rows for simpleString come before the comparisons
 * because its reduction of a text to bare letters and digits explains their results.
 */
#include "data/NameMatching.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tromo::Utils {
namespace {

TEST(LevelNames, LevelToText) {
    // The values 10 and -1 belong to no level and give the same text as 0, so a value out of range
    // reads as BASIC and not as an empty text.
    const std::vector<std::pair<int, std::string_view>> cases = {
        {0, "BASIC"},  {10, "BASIC"},      {-1, "BASIC"},         {4, "ALL-HVL"},
        {1, "ROOKIE"}, {2, "RISING-STAR"}, {9, "ALL-TIME-GREAT"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(playerLevelToStr(static_cast<LEVEL>(value)), text) << value;
}

TEST(LevelNames, TextToLevelHyphenatesButKeepsCase) {
    // The text is hyphenated and then compared exactly: "ALL TIME GREAT" becomes "ALL-TIME-GREAT"
    // and matches, while "all-star" keeps its small letters and falls back to BASIC. Two middle
    // dots give "ALL--STAR", which is no level's name.
    const std::vector<std::pair<std::string, LEVEL>> cases = {
        {"ALL TIME GREAT", LEVEL::ALL_TIME_GREAT},
        {"ALL STAR", LEVEL::ALL_STAR},
        {"RISING_STAR", LEVEL::RISING_STAR},
        {"ALL-PRO", LEVEL::ALL_PRO},
        {"MVP", LEVEL::MVP},
        {"all-star", LEVEL::BASIC},
        {"All-Star", LEVEL::BASIC},
        {"BASIC", LEVEL::BASIC},
        {"", LEVEL::BASIC},
        {"ALL-STAR ", LEVEL::BASIC},
        // One hyphen per character, also for a character of several UTF-8 bytes.
        {"ALL\u00B7STAR", LEVEL::ALL_STAR},
        {"ALL\u00B7\u00B7STAR", LEVEL::BASIC},
    };
    for (const auto& [text, level] : cases)
        EXPECT_EQ(playerLevelFromString(text), level) << text;
}

TEST(LevelNames, TargetNameTakesTheFirstLevelInOrder) {
    // The order of the levels decides, not the position in the name: the first two rows swap
    // ALL-STAR and ALL-PRO and both give ALL_PRO. Unlike playerLevelFromString, the match ignores
    // case and accents, so "all star game" is ALL_STAR.
    const std::vector<std::pair<std::string, LEVEL>> cases = {
        {"HVL_ALL-STAR_ALL-PRO_Smith", LEVEL::ALL_PRO},
        {"HVL_ALL-PRO_ALL-STAR_Smith", LEVEL::ALL_PRO},
        {"MVP_CHAMPION_Jones", LEVEL::CHAMPION},
        {"Tile_RISING-STAR_03", LEVEL::RISING_STAR},
        {"all star game", LEVEL::ALL_STAR},
        {"Legendary MVP", LEVEL::LEGENDARY},
        {"ALL-TIME-GREAT_Doe", LEVEL::ALL_TIME_GREAT},
        {"Rook\u00EFe_Doe", LEVEL::ROOKIE},
        {"Smith_Basic", LEVEL::BASIC},
        {"", LEVEL::BASIC},
    };
    for (const auto& [name, level] : cases)
        EXPECT_EQ(LevelFromTargetName(name), level) << name;
}

TEST(LooseComparison, SimpleStringReplacesEachCharacterOnce) {
    struct Case {
        std::string text;
        std::string replacement;
        std::string expected;
    };
    // In "Weiß Øre" the ß, the space and the Ø give one underscore apiece, hence the three in a
    // row. The literal with \xFF is split in two because "b" is a hex digit and would otherwise be
    // read as part of the escape.
    const std::vector<Case> cases = {
        {"J\u00F6s\u00E9 N\u00FA\u00F1ez", "_", "Jose_Nunez"},
        {"Team-A", "", "TeamA"},
        // "ß" and "Ø" have no bare letter; each is one character, replaced once.
        {"Wei\u00DF \u00D8re", "_", "Wei___re"},
        {"\U0001F3C0x", "-", "-x"},
        // A decomposed accent disappears instead of being replaced.
        {"e\u0301", "-", "e"},
        // An ill-formed byte reads as one replacement character.
        {"a\xFF"
         "b",
         "-", "a-b"},
        {"", "-", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(simpleString(c.text, c.replacement), c.expected) << c.text;
}

struct PairCase {
    std::string a;
    std::string b;
    bool expected;
};

TEST(LooseComparison, ContainsIsSymmetricAndIgnoresCaseAndMarks) {
    // One text has to hold the whole of the other once both are simplified: "allstar" lies inside
    // "allstargame", but neither of "teama" and "teamb" lies inside the other.
    const std::vector<PairCase> cases = {
        {"", "abc", false},
        {"", "", false},
        {"abc", "", false},
        {"ALL-STAR GAME", "allstar", true},
        {"allstar", "ALL-STAR GAME", true},
        {"J\u00F6s\u00E9", "jose", true},
        {"jose", "J\u00D6S\u00C9 Cruz", true},
        {"Team-A", "team b", false},
        // Texts that simplify to nothing contain nothing and are contained in nothing.
        {"---", "abc", false},
        {"abc", "\u00D8", false},
    };
    // Both orders are checked, since callers may pass the longer text on either side.
    for (const auto& c : cases) {
        EXPECT_EQ(isStringContains(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(isStringContains(c.b, c.a), c.expected) << c.b << " / " << c.a;
    }
}

TEST(LooseComparison, SimpleEqual) {
    // Containment is not enough here, so "Team-A" differs from "Team-AB". Two texts that simplify
    // to nothing, such as "!!!" and "---", count as different although their remains are equal.
    const std::vector<PairCase> cases = {
        {"Team-A", "team a", true},
        {"J\u00F6s\u00E9", "jose", true},
        {"SKU_0042", "sku-0042", true},
        {"Team-A", "Team-AB", false},
        {"", "", false},
        {"x", "", false},
        {"!!!", "---", false},
        {"\u5C71\u7530", "\u9234\u6728", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStringSimpleEqual(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(LooseComparison, SearchFindsKeywordCharactersInOrder) {
    // The first text is the keyword. Its characters may have gaps between them, so "acd" is found
    // in "a-b-c-d", but each one uses up a character of the text: "aa" needs two of them and fails
    // on "a".
    const std::vector<PairCase> cases = {
        {"", "anything", false},  {"---", "abc", false},     {"ab", "a-x-b", true},
        {"acd", "a-b-c-d", true}, {"dca", "a-b-c-d", false}, {"aa", "a", false},
        {"aa", "a-a", true},      {"J\u00D6", "jose", true}, {"ab", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchString(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

} // namespace
} // namespace tromo::Utils
