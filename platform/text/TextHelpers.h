#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tromo::platform::text {

// Unicode helpers over ICU. Every function takes and returns UTF-8. Ill-formed UTF-8 never fails a
// call: each ill-formed sequence reads as U+FFFD (REPLACEMENT CHARACTER), and the first time this
// happens in a run one warning line goes to the log (a bad name in a catalogue would otherwise log on
// every comparison of every sort).

// Canonical decomposition (Unicode form D) and canonical composition (form C).
std::string toNFD(std::string_view utf8);
std::string toNFC(std::string_view utf8);

// Drops every code point of general category Mn (non-spacing mark); everything else is kept as is.
std::string removeNonSpacingMarks(std::string_view utf8);

// Form D, then without non-spacing marks, then form C: "Jösé" becomes "Jose". Letters that carry no
// canonical decomposition ("ß", "Ø", "ł") stay as they are.
std::string removeDiacritics(std::string_view utf8);

// Length of the text in UTF-16 code units, the length that the platform's text widgets count in.
std::size_t utf16Length(std::string_view utf8);

// Maps A-Z to a-z and leaves every other byte alone, so multi-byte sequences pass through unchanged.
std::string asciiLower(std::string_view text);

bool isValidUtf8(std::string_view text);

// The code points of the text, each ill-formed sequence read as U+FFFD.
std::u32string codePoints(std::string_view utf8);

// The Unicode general categories that checks of typed text look at; every other category is Other.
enum class GeneralCategory { UppercaseLetter, LowercaseLetter, DecimalNumber, Other };
// The category of one code point: Lu, Ll and Nd by the Unicode character database, so that "É", "ß" and
// "٣" (ARABIC-INDIC DIGIT THREE) count like "E", "s" and "3".
GeneralCategory generalCategory(char32_t codePoint);

// Culture-aware ordering of texts, as a person of the locale would sort names. One collator serves
// many comparisons; make one per sort rather than one per comparison, and hand it to a sort as
// std::cref(collator), since it holds ICU state that is not copied.
class Collator {
  public:
    // An empty locale name means the process's default locale.
    explicit Collator(std::string_view localeName = {});
    ~Collator();
    Collator(Collator&&) noexcept;
    Collator& operator=(Collator&&) noexcept;
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    // Negative, zero or positive as a sorts before, with or after b.
    int compare(std::string_view a, std::string_view b) const;
    bool operator()(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

  private:
    // Holds the ICU collator, or nothing when ICU could not give one for the locale; comparisons then
    // fall back to code point order, which keeps sorting total and deterministic.
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Compares with a collator for the process's default locale, made on first use.
int compareCultureAware(std::string_view a, std::string_view b);

} // namespace tromo::platform::text
