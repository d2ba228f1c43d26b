#include "account/PasswordAdvisor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using tromo::PasswordAdvisor;
using Score = tromo::PasswordScore;

namespace {

struct Case {
    std::string password;
    Score score;
};

TEST(PasswordAdvisor, GradesByLengthAndTheKindsOfCharacterHeld) {
    const std::vector<Case> cases = {
        {"", Score::Blank},
        {"Hoop-2024", Score::Strong},
        {"aB3!aB3!", Score::Strong},   // eight exactly
        {"hoopster", Score::Moderate}, // eight lower-case letters alone
        {"1234567", Score::Weak},      // digits never count towards Moderate
        {"12345678", Score::Weak},
        {"aB3!x", Score::Weak},      // all four kinds but too short for Moderate
        {"aB3!xy", Score::Moderate}, // six and seven: too short for Strong
        {"aB3!xyz", Score::Moderate},
        {"Hoop_2024", Score::Moderate},  // an underscore is not special
        {"Hoop.2024.", Score::Moderate}, // nor is a full stop
        {"!!!!!!", Score::Moderate},     // special alone counts
        {"++++-", Score::Weak},
        // Letters and digits by their Unicode categories, not only ASCII.
        {"\u00C9t\u00E9-\u0663\u0663\u0663\u0663", Score::Strong},
        // Letters without case (Hebrew) are neither upper nor lower case.
        {"\u05E9\u05DC\u05D5\u05DD\u05E9\u05DC\u05D5\u05DD", Score::Weak},
        // Length in UTF-16 code units: three emoji count six, so these seven code points make eight.
        {"aB3!\U0001F3C0\U0001F3C0\U0001F3C0", Score::Strong},
        {"aB3\U0001F3C0", Score::Weak},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordAdvisor::CheckStrength(c.password), c.score) << c.password;
}

TEST(PasswordAdvisor, CountsExactlyTheTwelveSpecialCharacters) {
    for (const char special : std::string("!@#$%^&*()-+"))
        EXPECT_EQ(PasswordAdvisor::CheckStrength(std::string("Court7xy") + special), Score::Strong)
            << special;
    for (const char other : std::string("_.,;:?/\\|~`'\"<>[]{}= "))
        EXPECT_EQ(PasswordAdvisor::CheckStrength(std::string("Court7xy") + other), Score::Moderate) << other;
}

} // namespace
