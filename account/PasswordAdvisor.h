#pragma once

#include <string_view>

namespace tromo {

enum class PasswordScore : int { Blank = 0, Weak = 1, Moderate = 2, Strong = 3 };

// Grades a password for the screens that ask for a new one. The user pool has the last word; this only
// tells the user early how a password stands.
class PasswordAdvisor {
public:
    // The characters that count as special: these twelve and no others.
    static constexpr std::string_view SpecialCharacters = "!@#$%^&*()-+";

    // Blank when empty. Strong: at least 8 UTF-16 code units holding a lower-case letter, an upper-case
    // letter, a decimal digit (Unicode categories Ll, Lu, Nd) and a special character. Moderate: at
    // least 6 holding a lower-case letter, an upper-case letter or a special character (a digit alone
    // does not count). Weak otherwise. For example "Hoop-2024" is Strong, "hoopster" Moderate, "1234567"
    // Weak, "Ho-12" Weak and "Hoop_2024" (an underscore is not special) Moderate.
    static PasswordScore CheckStrength(std::string_view input);
};

} // namespace tromo
