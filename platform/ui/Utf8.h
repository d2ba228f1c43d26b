#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tromo::platform {

// Just enough UTF-8 for text fields: counting, walking and trimming by code point. Malformed bytes
// count as one code point each, so nothing is ever lost or split further.

// The length in bytes of the code point starting at text[at].
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);
// The code point starting at text[at] (U+FFFD for a malformed one).
char32_t utf8Decode(std::string_view text, std::size_t at);
std::size_t utf8Length(std::string_view text);
// Removes the last code point; false when the text was empty.
bool utf8PopBack(std::string& text);
// The first `count` code points.
std::string_view utf8Prefix(std::string_view text, std::size_t count);

} // namespace tromo::platform
