#pragma once

#include "platform/engine/Result.h"

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Checked reading of documents that come from outside the app: replies from services and content
// files. Such a document may hold anything, so nothing here throws and nothing allocates by a size the
// document states. A member of the wrong kind or outside its stated range makes the document bad
// (Error::Kind::BadData, naming the document and the member) instead of an exception that would
// end the app; a missing or null member takes the caller's default.
//
//     auto parsed = parseDocument(bytes, entry.path);
//     if (!parsed.ok()) return parsed.error();
//     JsonFields clip(parsed.value(), entry.path);
//     const int width = clip.integer("width", 0, 1, VideoClip::kMaxSide);
//     if (!clip.ok()) return clip.error();

namespace tromo::platform {

// Larger documents than this are refused before they are parsed. The largest the app reads (the
// roster reply of a big collection, the catalogue) stay within a few megabytes.
inline constexpr std::size_t kMaxDocumentBytes = 32u << 20;
// Deeper nesting than this is refused before parsing: the readers of scene data and database values
// walk the tree by recursion. Scene data, the deepest the app reads, nests thirteen levels today.
inline constexpr int kMaxDocumentDepth = 128;

// Parses `text`; malformed JSON, text over kMaxDocumentBytes and nesting over kMaxDocumentDepth are
// BadData errors naming `what` (a path or a service), never exceptions. The error's type tells them
// apart, for callers that word them differently.
inline constexpr std::string_view kMalformedDocument = "malformed";
inline constexpr std::string_view kOversizedDocument = "too large";
inline constexpr std::string_view kNestedDocument = "too deep";
Result<nlohmann::json> parseDocument(std::string_view text, std::string_view what);
// The size and nesting checks of parseDocument alone, for callers that parse in another way (in
// member order, say): the error when `text` breaks one, none when it keeps both.
std::optional<Error> checkDocumentLimits(std::string_view text, std::string_view what);

// The members of one JSON object, read by kind and range. The first problem is kept; reads after it
// still answer (with their defaults), so a caller may read everything and check ok() once. The object
// must outlive the reader. A value that is not an object at all is a problem from the start.
class JsonFields {
public:
    JsonFields(const nlohmann::json& object, std::string where);

    bool has(std::string_view name) const;

    std::string text(std::string_view name, std::string fallback = {});
    bool boolean(std::string_view name, bool fallback);

    // A whole number in [min, max]; an integral floating-point value (1e3) counts as one.
    template <std::integral T>
    T integer(std::string_view name, T fallback, T min = std::numeric_limits<T>::lowest(),
              T max = std::numeric_limits<T>::max()) {
        const nlohmann::json* value = member(name);
        if (!value)
            return fallback;
        if (const auto number = wholeNumber(*value, min, max))
            return *number;
        fail(name, "an integer from " + std::to_string(min) + " to " + std::to_string(max));
        return fallback;
    }

    // A finite number in [min, max].
    double number(std::string_view name, double fallback, double min, double max);

    // The member when it is an object (or an array); null when it is missing or null, and a problem
    // when it is of another kind.
    const nlohmann::json* object(std::string_view name);
    const nlohmann::json* array(std::string_view name);

    // Records a problem found by the caller, such as a value the caller's own rules refuse.
    void fail(std::string_view name, std::string_view expected);

    bool ok() const { return problem_.empty(); }
    // "<where>: "width" must be an integer from 1 to 16384"; empty while ok().
    const std::string& problem() const { return problem_; }
    Error error() const { return Error::of(Error::Kind::BadData, problem_); }

private:
    const nlohmann::json* member(std::string_view name) const;

    template <class T> static std::optional<T> wholeNumber(const nlohmann::json& value, T min, T max) {
        if (value.is_number_unsigned())
            return within(value.get<std::uint64_t>(), min, max);
        if (value.is_number_integer())
            return within(value.get<std::int64_t>(), min, max);
        if (value.is_number_float()) {
            const double number = value.get<double>();
            // Both bounds are exact in a double; NaN fails the first test.
            if (!(std::trunc(number) == number) || number < -0x1p63 || number >= 0x1p64)
                return std::nullopt;
            if (number < 0x1p63)
                return within(static_cast<std::int64_t>(number), min, max);
            return within(static_cast<std::uint64_t>(number), min, max);
        }
        return std::nullopt;
    }
    template <class From, class T> static std::optional<T> within(From number, T min, T max) {
        if (std::cmp_less(number, min) || std::cmp_greater(number, max))
            return std::nullopt;
        return static_cast<T>(number);
    }

    const nlohmann::json& object_;
    std::string where_;
    std::string problem_;
};

} // namespace tromo::platform
