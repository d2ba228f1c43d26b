#pragma once

// Loose name comparison and level names. Every lookup of players, teams, SKUs, pictures and mod types
// goes through these unless it must match exactly. Texts are UTF-8; an empty text stands for a
// missing one.

#include "data/Definitions.h"

#include <string>
#include <string_view>

namespace tromo::Utils {

// Canonical decomposition, without non-spacing marks, recomposed: an accented letter becomes its bare
// letter ("Jösé" -> "Jose").
std::string RemoveDiacritics(std::string_view text);

// Removes diacritics, then puts `replacement` in place of every character outside a-z, A-Z and 0-9.
// A character is a whole code point: "ß" or "Ø" is replaced once, not once per UTF-8 byte.
std::string simpleString(std::string_view text, std::string_view replacement);

// True when the simplified, lower-cased form of either text contains the other's. False when either
// text is empty, and also when either simplifies to nothing (see the note in the source).
bool isStringContains(std::string_view a, std::string_view b);

// True when both simplified, lower-cased forms are equal and not empty.
bool isStringSimpleEqual(std::string_view a, std::string_view b);

// True when the simplified keyword has at least one character and its characters occur in the
// simplified value in the same order, not necessarily adjacent: "acd" matches "a-b-c-d".
bool searchString(std::string_view keyword, std::string_view value);

// The text name of levels 1 to 9; "BASIC" for any other value.
std::string_view playerLevelToStr(LEVEL level);

// Every character that is not an ASCII letter or digit becomes "-", and the result must equal one of
// the text names "ROOKIE" to "ALL-TIME-GREAT" exactly (case counts); anything else is BASIC.
LEVEL playerLevelFromString(std::string_view text);

// Reads a level out of a longer name (an image-target or asset name) by the loose containment test,
// trying LEGENDARY, CHAMPION, ALL-HVL, ALL-PRO, ALL-STAR, MVP, ROOKIE, RISING-STAR, ALL-TIME-GREAT in
// this order; no hit gives BASIC.
LEVEL LevelFromTargetName(std::string_view name);

} // namespace tromo::Utils
