/*
 * Pins down the text helpers: Unicode normalisation, removal of marks, UTF-16 lengths, code points
 * and their categories, ASCII lower-casing, and ordering by language. Most tests run a table of
 * inputs through one or two functions and compare exact results, with non-ASCII text written as
 * escapes so that composed and decomposed forms stay distinct. The test for ill-formed UTF-8 sends
 * the same bad bytes through several helpers and counts what they log.
 */
#include "platform/text/TextHelpers.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tromo::platform::text {
namespace {

// One input with both expected forms, compared code point by code point: an accented letter in the
// wrong form fails though it looks the same.
struct NormalisationCase {
    std::string input;
    std::string nfd;
    std::string nfc;
};

TEST(TextHelpers, NormalisesToFormsDAndC) {
    const std::vector<NormalisationCase> cases = {
        {"\u00E9", "e\u0301", "\u00E9"},       // precomposed é
        {"e\u0301", "e\u0301", "\u00E9"},      // decomposed é
        {"\u212B", "A\u030A", "\u00C5"},       // the angstrom sign has a canonical equivalent
        {"\u1E69", "s\u0323\u0307", "\u1E69"}, // marks are put in canonical order
        {"s\u0307\u0323", "s\u0323\u0307", "\u1E69"},
        {"plain ASCII", "plain ASCII", "plain ASCII"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toNFD(c.input), c.nfd) << c.input;
        EXPECT_EQ(toNFC(c.input), c.nfc) << c.input;
    }
}

TEST(TextHelpers, RemovesOnlyNonSpacingMarks) {
    // Category Mn goes; a precomposed letter is not a mark, and a spacing mark (Mc) stays.
    EXPECT_EQ(removeNonSpacingMarks("Jo\u0308se\u0301"), "Jose");
    // Nothing is decomposed here, so the accent inside a single code point survives;
    // removeDiacritics below does take it off.
    EXPECT_EQ(removeNonSpacingMarks("\u00E9"), "\u00E9");
    // The vowel sign U+093E is a spacing mark and stays, while the virama U+094D is non-spacing
    // and goes.
    EXPECT_EQ(removeNonSpacingMarks("\u0915\u093E\u0915\u094D"), "\u0915\u093E\u0915");
}

TEST(TextHelpers, RemovesDiacritics) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"J\u00F6s\u00E9", "Jose"},
        {"\u00C5ngstr\u00F6m", "Angstrom"},
        {"N\u00FA\u00F1ez", "Nunez"},
        {"\u1E69", "s"},
        // No canonical decomposition: these letters stay.
        {"Wei\u00DF", "Wei\u00DF"},
        {"\u00D8re", "\u00D8re"},
        {"\u0141\u00F3d\u017A", "\u0141odz"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(removeDiacritics(input), expected) << input;
}

// Lengths are neither bytes nor visible characters. A code point above U+FFFF takes a surrogate
// pair, so the last case counts 1 + 2 + 1 = 4.
TEST(TextHelpers, CountsUtf16CodeUnits) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0}, {"abc", 3}, {"\u00E9", 1}, {"e\u0301", 2}, {"\U0001F600", 2}, {"a\U0001F3C0b", 4},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(utf16Length(input), expected) << input;
}

TEST(TextHelpers, ReadsCodePointsAndTheirCategories) {
    EXPECT_EQ(codePoints("a\U0001F3C0\u05D0"), (std::u32string{U'a', U'\U0001F3C0', U'\u05D0'}));
    // The byte FF cannot occur in UTF-8; it becomes one U+FFFD and reading goes on with the y.
    EXPECT_EQ(codePoints("x\xFFy"), (std::u32string{U'x', U'\uFFFD', U'y'}));
    using C = GeneralCategory;
    // Other gathers what is left: the titlecase U+01C5, the superscript two, which is a number but
    // not a decimal digit, and the Hebrew letter, which has no case.
    const std::vector<std::pair<char32_t, C>> cases = {
        {U'a', C::LowercaseLetter}, {U'\u00DF', C::LowercaseLetter}, {U'\U0001D41A', C::LowercaseLetter},
        {U'Z', C::UppercaseLetter}, {U'\u00C9', C::UppercaseLetter}, {U'\u01C5', C::Other},
        {U'7', C::DecimalNumber},   {U'\u0663', C::DecimalNumber},  {U'\u00B2', C::Other},
        {U'\u05D0', C::Other},      {U'_', C::Other},               {U'\U0001F600', C::Other},
    };
    for (const auto& [codePoint, category] : cases)
        EXPECT_EQ(generalCategory(codePoint), category) << static_cast<unsigned>(codePoint);
}

TEST(TextHelpers, LowerCasesAsciiOnly) {
    EXPECT_EQ(asciiLower("ALL-Star 09"), "all-star 09");
    EXPECT_EQ(asciiLower("\u00C4BC\u00D8"), "\u00C4bc\u00D8");
}

TEST(TextHelpers, IllFormedUtf8IsReplacedAndLoggedAtMostOnce) {
    int warnings = 0;
    // The sink refers to a local counter, so the old sink must go back before the test returns.
    // The checks are EXPECT, which carry on after a failure and reach that line.
    Log::Sink previous = Log::setSink([&](LogLevel level, std::string_view) {
        if (level != LogLevel::Info) ++warnings;
    });
    // In order: a byte UTF-8 never uses, a sequence cut short, an overlong slash, an encoded
    // surrogate, a stray continuation byte, and a bad byte after a NUL. The last needs its length
    // of 5, or the string would end at the NUL.
    const std::vector<std::string> illFormed = {
        "\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "ok\x80ok", std::string("nul\0\xFE", 5),
    };
    for (const auto& input : illFormed) {
        EXPECT_FALSE(isValidUtf8(input));
        for (const std::string& output : {toNFC(input), toNFD(input), removeDiacritics(input)}) {
            EXPECT_TRUE(isValidUtf8(output));
            EXPECT_NE(output.find("\uFFFD"), std::string::npos);
        }
        EXPECT_GE(utf16Length(input), 1u);
        EXPECT_EQ(Collator("en").compare(input, input), 0);
    }
    EXPECT_EQ(toNFC("ok\x80ok"), "ok\uFFFDok");
    // A real replacement character in well-formed text is not a fault.
    EXPECT_TRUE(isValidUtf8("\uFFFD"));
    Log::setSink(std::move(previous));
    // Six inputs with three conversions each may bring one warning in total. Zero passes too, as
    // an earlier test in the same process may already have met a bad byte.
    EXPECT_LE(warnings, 1);
}

// Works on its own copy of the names. std::sort copies its comparator, so std::cref passes a
// reference instead of copying the collator.
std::vector<std::string> sorted(std::vector<std::string> names, const Collator& collator) {
    std::sort(names.begin(), names.end(), std::cref(collator));
    return names;
}

TEST(TextHelpers, CollatorSortsByCulture) {
    const std::vector<std::string> names = {"Zebra", "\u00C4pfel", "apple", "B\u00E4r", "banana"};
    // German files Ä with A, so the third letters decide: f comes before p, and "Äpfel" before
    // "apple".
    EXPECT_EQ(sorted(names, Collator("de")),
              (std::vector<std::string>{"\u00C4pfel", "apple", "banana", "B\u00E4r", "Zebra"}));
    // Swedish sorts Ä after Z.
    EXPECT_EQ(sorted(names, Collator("sv")),
              (std::vector<std::string>{"apple", "banana", "B\u00E4r", "Zebra", "\u00C4pfel"}));
}

// By code point "Banana" would come first, as B is 0x42 and a is 0x61, and é (0xE9) would follow z
// (0x7A).
TEST(TextHelpers, DefaultOrderIsNotCodePointOrder) {
    // Whatever the process's language setting, small and capital letters interleave as people expect.
    EXPECT_LT(compareCultureAware("apple", "Banana"), 0);
    EXPECT_GT(compareCultureAware("Banana", "apple"), 0);
    EXPECT_EQ(compareCultureAware("same", "same"), 0);
    EXPECT_LT(compareCultureAware("\u00E9clair", "zeta"), 0);
}

} // namespace
} // namespace tromo::platform::text
