/*
 * Walks the input once by code point to note which kinds of character occur, then tries the grades
 * from the strictest down. Kinds go by code point, length by UTF-16 code unit.
 */
#include "account/PasswordAdvisor.h"

#include "platform/text/TextHelpers.h"

namespace tromo {

using platform::text::GeneralCategory;

PasswordScore PasswordAdvisor::CheckStrength(std::string_view input) {
    if (input.empty())
        return PasswordScore::Blank;
    bool lower = false, upper = false, digit = false, special = false;
    for (const char32_t c : platform::text::codePoints(input)) {
        switch (platform::text::generalCategory(c)) {
        case GeneralCategory::LowercaseLetter:
            lower = true;
            break;
        case GeneralCategory::UppercaseLetter:
            upper = true;
            break;
        case GeneralCategory::DecimalNumber:
            digit = true;
            break;
        case GeneralCategory::Other:
            // The range test must come before the cast: narrowed to char, U+2021 would become 0x21
            // and pass for "!".
            special = special ||
                      (c < 0x80 && SpecialCharacters.find(static_cast<char>(c)) != std::string_view::npos);
            break;
        }
    }
    // Lengths count UTF-16 code units, as the text fields do: an emoji counts two.
    const std::size_t length = platform::text::utf16Length(input);
    if (length >= 8 && lower && upper && digit && special)
        return PasswordScore::Strong;
    // Longer texts that miss one kind land here too, such as "hoopster1".
    if (length >= 6 && (lower || upper || special))
        return PasswordScore::Moderate;
    return PasswordScore::Weak;
}

} // namespace tromo
