/*
 * Parses JSON text under size and nesting limits, then reads typed members from an object.
 * Document errors are returned to the caller. Field errors are collected instead: a getter that
 * meets a wrong value records a problem and returns its fallback or null, so a caller can read all
 * its fields and check for a problem afterwards. Only the first problem is kept.
 */
#include "platform/json/JsonFields.h"

namespace tromo::platform {
namespace {

// The deepest nesting of arrays and objects in `text`, stopping once it passes `limit`. Brackets
// inside strings do not count; the text need not be well-formed (the parser judges that).
int nestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For [[1],[2]] the depth goes 1, 2, 1, 2, 1, 0 and the deepest stays 2.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

Error badDocument(std::string_view type, std::string message) {
    return Error{Error::Kind::BadData, std::string(type), std::move(message), {}};
}

} // namespace

// The size test comes first, which bounds the text the nesting scan has to walk.
std::optional<Error> checkDocumentLimits(std::string_view text, std::string_view what) {
    if (text.size() > kMaxDocumentBytes)
        return badDocument(kOversizedDocument, std::string(what) + " is larger than " +
                                                   std::to_string(kMaxDocumentBytes >> 20) + " MB");
    if (nestingDepth(text, kMaxDocumentDepth) > kMaxDocumentDepth)
        return badDocument(kNestedDocument, std::string(what) + " nests deeper than " +
                                                std::to_string(kMaxDocumentDepth) + " levels");
    return std::nullopt;
}

Result<nlohmann::json> parseDocument(std::string_view text, std::string_view what) {
    if (auto broken = checkDocumentLimits(text, what))
        return *broken;
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return badDocument(kMalformedDocument, std::string(what) + " is not well-formed JSON");
    return parsed;
}

JsonFields::JsonFields(const nlohmann::json& object, std::string where)
    : object_(object), where_(std::move(where)) {
    // The problem is recorded at once. Every later lookup then finds no member, so the getters
    // give their fallbacks.
    if (!object_.is_object())
        problem_ = where_ + ": must be a JSON object";
}

// An explicit null counts as absent, so it yields the fallback without recording a problem.
const nlohmann::json* JsonFields::member(std::string_view name) const {
    if (!object_.is_object())
        return nullptr;
    const auto it = object_.find(name);
    return it == object_.end() || it->is_null() ? nullptr : &*it;
}

bool JsonFields::has(std::string_view name) const {
    return member(name) != nullptr;
}

// A missing member quietly gives the fallback, while one of another type gives it and records a
// problem. Numbers are not converted to text.
std::string JsonFields::text(std::string_view name, std::string fallback) {
    const nlohmann::json* value = member(name);
    if (!value)
        return fallback;
    if (!value->is_string()) {
        fail(name, "text");
        return fallback;
    }
    return value->get<std::string>();
}

bool JsonFields::boolean(std::string_view name, bool fallback) {
    const nlohmann::json* value = member(name);
    if (!value)
        return fallback;
    if (!value->is_boolean()) {
        fail(name, "true or false");
        return fallback;
    }
    return value->get<bool>();
}

// Both bounds are allowed. With a range of 0 to 1, a value of 1 is returned and 1.5 gives the
// fallback and a problem; it is not clamped. The fallback itself is not checked against the range.
double JsonFields::number(std::string_view name, double fallback, double min, double max) {
    const nlohmann::json* value = member(name);
    if (!value)
        return fallback;
    const double number = value->is_number() ? value->get<double>() : std::nan("");
    // NaN fails both comparisons, so text, a boolean and a non-finite number all land here.
    if (!(number >= min && number <= max)) {
        std::string range =
            "a number from " + nlohmann::json(min).dump() + " to " + nlohmann::json(max).dump();
        fail(name, range);
        return fallback;
    }
    return number;
}

// Null means either absent or of the wrong type; only the second records a problem.
const nlohmann::json* JsonFields::object(std::string_view name) {
    const nlohmann::json* value = member(name);
    if (value && !value->is_object()) {
        fail(name, "an object");
        return nullptr;
    }
    return value;
}

const nlohmann::json* JsonFields::array(std::string_view name) {
    const nlohmann::json* value = member(name);
    if (value && !value->is_array()) {
        fail(name, "a list");
        return nullptr;
    }
    return value;
}

// Later failures leave the first message in place. For a place called "settings" and a member
// "name" it reads: settings: "name" must be text.
void JsonFields::fail(std::string_view name, std::string_view expected) {
    if (!problem_.empty())
        return;
    problem_ = where_ + ": \"" + std::string(name) + "\" must be " + std::string(expected);
}

} // namespace tromo::platform
