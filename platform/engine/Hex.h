#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tromo::platform {

// The value of one hexadecimal digit of either case ('7' -> 7, 'b' and 'B' -> 11), or -1 for any other
// character. Not std::isxdigit: the digits must not depend on the locale.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class HexLetters { Lower, Upper };

// Appends the two digits of a byte, high first: 0x3f -> "3f" (or "3F").
inline void appendHexByte(std::string& out, unsigned char byte, HexLetters letters = HexLetters::Lower) {
    const char* digits = letters == HexLetters::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

// Two lower-case digits per byte: {0x00, 0xff} -> "00ff".
inline std::string toHex(const unsigned char* bytes, std::size_t size) {
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) appendHexByte(text, bytes[i]);
    return text;
}

} // namespace tromo::platform
