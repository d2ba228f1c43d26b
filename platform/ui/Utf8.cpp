/*
 * Counts, decodes and trims UTF-8 text by code point. The functions all step through text with
 * utf8SequenceLength, so they agree on where a code point begins, even in malformed text. Nothing
 * is stored between calls.
 */
#include "platform/ui/Utf8.h"

namespace tromo::platform {
namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The lead byte's high bits give the length: 0xC3 & 0xE0 is 0xC0, so two bytes. A stray
// continuation byte matches no pattern and counts as one.
std::size_t expectedLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

// `at` must be less than text.size(), as the byte there is read unchecked. A sequence cut off by
// the end of the text counts as a single byte.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const std::size_t length = expectedLength(static_cast<unsigned char>(text[at]));
    if (at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[at + i])))
            return 1;
    }
    return length;
}

char32_t utf8Decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 1)
        return lead < 0x80 ? lead : U'\uFFFD';
    // The mask keeps the lead byte's payload. For C3 A9 the length is 2 and the mask 0x1F, leaving
    // 3; shifting by six and adding 0x29 gives 0xE9.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return cp;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8SequenceLength(text, i))
        ++count;
    return count;
}

// Walks from the front rather than back from the end, so that malformed bytes are split just as in
// utf8Length.
bool utf8PopBack(std::string& text) {
    if (text.empty())
        return false;
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8SequenceLength(text, i))
        last = i;
    text.erase(last);
    return true;
}

// The result is a view into the caller's text and lives no longer than that text. A count beyond
// the end gives the whole text.
std::string_view utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (; i < text.size() && count > 0; --count)
        i += utf8SequenceLength(text, i);
    return text.substr(0, i);
}

} // namespace tromo::platform
