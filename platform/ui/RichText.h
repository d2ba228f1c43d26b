#pragma once

#include "platform/engine/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

// A stretch of text in one style.
struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    int size = 36;
    std::string font; // empty: the default font
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits marked-up text into runs of one style each. `base` is the style of unmarked text (its text is
// ignored). Tags: <b>, <i>, <size=N>, <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>,
// <font="name"> or <font=name>, each closed by its </...>, nested properly. A tag that is unknown, has a
// bad value, or is not closed in the right order stays in the text as it was written.
std::vector<TextRun> parseRichText(std::string_view source, const TextRun& base);

// The text as shown, without its tags.
std::string stripRichText(std::string_view source);

// A colour by its web name ("red", "orange", "lightblue" ...) or "#RRGGBB[AA]"; nothing otherwise.
std::optional<Color> parseColorValue(std::string_view value);

} // namespace tromo::platform
