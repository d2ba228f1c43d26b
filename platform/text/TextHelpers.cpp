/*
 * Decodes UTF-8 into ICU's UTF-16 strings, works on those and encodes the result back. Calls that
 * begin with toUtf16 have ill-formed input replaced there, so their later steps see well-formed
 * text. asciiLower, isValidUtf8 and the collator's fallback read the bytes directly instead. The
 * state that outlives a call is the warning flag and the shared default collator, both
 * function-local statics.
 */
#include "platform/text/TextHelpers.h"

#include "platform/engine/Log.h"

#include <atomic>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace tromo::platform::text {
namespace {

constexpr UChar32 REPLACEMENT_CHARACTER = 0xFFFD;

void warnIllFormedOnce() {
    static std::atomic<bool> warned{false};
    // The exchange sets the flag and returns its old value in one atomic step, so when several
    // threads meet bad text at once, one of them logs.
    if (!warned.exchange(true))
        Log::warning("text: ill-formed UTF-8 read with U+FFFD in place of the bad bytes");
}

icu::UnicodeString toUtf16(std::string_view utf8) {
    icu::UnicodeString result;
    // Also keeps the null data pointer of a default-constructed view away from ICU.
    if (utf8.empty()) return result;
    const auto sourceLength = static_cast<int32_t>(utf8.size());
    // Every UTF-8 byte yields at most one UTF-16 code unit, so the source length is always room enough.
    char16_t* buffer = result.getBuffer(sourceLength);
    int32_t length = 0;
    int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(buffer, sourceLength, &length, utf8.data(), sourceLength, REPLACEMENT_CHARACTER,
                         &substitutions, &status);
    // getBuffer left the string open for writing, and it is unusable until releaseBuffer closes
    // it, so this runs after a failure too and then leaves the text empty.
    result.releaseBuffer(U_SUCCESS(status) ? length : 0);
    if (U_FAILURE(status))
        Log::error(std::string("text: UTF-8 conversion failed: ") + u_errorName(status));
    else if (substitutions > 0)
        warnIllFormedOnce();
    return result;
}

std::string toUtf8(const icu::UnicodeString& utf16) {
    std::string result;
    utf16.toUTF8String(result);
    return result;
}

// Works on single code points, so a precomposed "é" (U+00E9) is kept, while "e" followed by U+0301
// loses the accent.
icu::UnicodeString withoutNonSpacingMarks(const icu::UnicodeString& source) {
    icu::UnicodeString result;
    for (int32_t i = 0; i < source.length();) {
        const UChar32 c = source.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) result.append(c);
        // Steps by one or two units, so a surrogate pair is read once and as a whole.
        i = source.moveIndex32(i, 1);
    }
    return result;
}

using NormalizerGetter = const icu::Normalizer2* (*)(UErrorCode&);

// Normalises in place; without the normaliser data the text is left as it is, which only weakens
// loose matching instead of breaking it.
void normalize(NormalizerGetter getter, icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = getter(status);
    if (U_SUCCESS(status)) text = normalizer->normalize(text, status);
    if (U_FAILURE(status)) Log::error(std::string("text: normalisation failed: ") + u_errorName(status));
}

} // namespace

std::string toNFD(std::string_view utf8) {
    icu::UnicodeString text = toUtf16(utf8);
    normalize(&icu::Normalizer2::getNFDInstance, text);
    return toUtf8(text);
}

std::string toNFC(std::string_view utf8) {
    icu::UnicodeString text = toUtf16(utf8);
    normalize(&icu::Normalizer2::getNFCInstance, text);
    return toUtf8(text);
}

std::string removeNonSpacingMarks(std::string_view utf8) {
    return toUtf8(withoutNonSpacingMarks(toUtf16(utf8)));
}

std::string removeDiacritics(std::string_view utf8) {
    icu::UnicodeString text = toUtf16(utf8);
    normalize(&icu::Normalizer2::getNFDInstance, text);
    text = withoutNonSpacingMarks(text);
    // Puts back together what form D split but the mark filter kept: a Hangul syllable breaks into
    // letters that are not marks, and would otherwise stay in pieces.
    normalize(&icu::Normalizer2::getNFCInstance, text);
    return toUtf8(text);
}

// "é" as one code point counts 1 although it takes two bytes, and an emoji beyond U+FFFF counts 2.
std::size_t utf16Length(std::string_view utf8) {
    return static_cast<std::size_t>(toUtf16(utf8).length());
}

std::u32string codePoints(std::string_view utf8) {
    const icu::UnicodeString utf16 = toUtf16(utf8);
    std::u32string result;
    // An upper bound, since a surrogate pair is two units but one code point.
    result.reserve(static_cast<std::size_t>(utf16.length()));
    for (int32_t i = 0; i < utf16.length(); i = utf16.moveIndex32(i, 1))
        result.push_back(static_cast<char32_t>(utf16.char32At(i)));
    return result;
}

GeneralCategory generalCategory(char32_t codePoint) {
    switch (u_charType(static_cast<UChar32>(codePoint))) {
    case U_UPPERCASE_LETTER:
        return GeneralCategory::UppercaseLetter;
    case U_LOWERCASE_LETTER:
        return GeneralCategory::LowercaseLetter;
    case U_DECIMAL_DIGIT_NUMBER:
        return GeneralCategory::DecimalNumber;
    // Title-case letters and letters without case, such as Chinese characters, end up here as
    // well.
    default:
        return GeneralCategory::Other;
    }
}

std::string asciiLower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // A plain range test is independent of the C locale, and the bytes of multi-byte sequences
        // lie outside A-Z.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Neither replaces nor logs anything, unlike the functions that decode; empty text is valid.
bool isValidUtf8(std::string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // U8_NEXT advances i itself and sets c negative for an ill-formed sequence.
        U8_NEXT(text.data(), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

struct Collator::Impl {
    std::unique_ptr<icu::Collator> collator;
};

Collator::Collator(std::string_view localeName) : impl_(std::make_unique<Impl>()) {
    // The copy into a std::string supplies the terminating zero that a string_view does not
    // promise.
    icu::Locale locale =
        localeName.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(localeName).c_str());
    // NOTE: A process started without a language setting gets ICU's "en_US_POSIX", whose collation
    // sorts all capitals before all small letters. People never sort names that way, so such a
    // process sorts with the root (language-neutral) order instead.
    if (std::string_view(locale.getName()) == "en_US_POSIX") locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator.reset(icu::Collator::createInstance(locale, status));
    // Falling back to more general rules for a locale is a warning in ICU, not a failure, so such
    // a collator is kept.
    if (U_FAILURE(status)) {
        impl_->collator.reset();
        Log::error(std::string("text: no collator for locale ") + locale.getName() +
                   ", sorting by code point: " + u_errorName(status));
    }
}

// The destructor and moves are defined here because unique_ptr needs the complete Impl to delete
// it.
Collator::~Collator() = default;
Collator::Collator(Collator&&) noexcept = default;
Collator& Collator::operator=(Collator&&) noexcept = default;

int Collator::compare(std::string_view a, std::string_view b) const {
    // impl_ is null in a moved-from Collator. That case, a missing ICU collator and a failed
    // comparison all reach the byte comparison below.
    if (impl_ && impl_->collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = impl_->collator->compare(toUtf16(a), toUtf16(b), status);
        if (U_SUCCESS(status)) return static_cast<int>(result);
    }
    // Byte order of UTF-8 is code point order.
    const int raw = a.compare(b);
    // Reduces the result to -1, 0 or 1, the values that ICU's result has too.
    return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

int compareCultureAware(std::string_view a, std::string_view b) {
    // Initialised once, even when threads race for the first call; a later change of the default
    // locale has no effect on it.
    static const Collator defaultCollator;
    return defaultCollator.compare(a, b);
}

} // namespace tromo::platform::text
