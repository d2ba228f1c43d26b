/*
 * Converts documents between their REST JSON form and CloudDocument, and reads typed fields out of
 * a document into the caller's variables. Bad data does not throw here but adds a line to a list
 * of problems. A reader method returns true only when it has written `out`. An absent or null
 * field returns false silently, while one of the wrong kind also leaves a problem line for
 * logProblems().
 */
#include "platform/clouddb/CloudDocument.h"

#include "platform/engine/Log.h"

#include <charconv>
#include <cmath>

namespace tromo::platform {

using nlohmann::json;

// Only a value that is not an object, or has no usable name or id, loses the whole document.
// Missing fields leave it empty, and an updateTime that is not a string is ignored without a
// problem line.
std::optional<CloudDocument> decodeRestDocument(const json& rest, std::vector<std::string>& problems) {
    if (!rest.is_object()) {
        problems.push_back("a document that is not an object");
        return std::nullopt;
    }
    const auto name = rest.find("name");
    if (name == rest.end() || !name->is_string()) {
        problems.push_back("a document without a name");
        return std::nullopt;
    }
    const std::string& path = name->get_ref<const std::string&>();
    const auto slash = path.rfind('/');
    CloudDocument document;
    // The id is what follows the last slash: "a/b/item7" gives "item7". A name ending in a slash
    // gives an empty id and is refused below.
    document.id = slash == std::string::npos ? path : path.substr(slash + 1);
    if (document.id.empty()) {
        problems.push_back("a document with an empty id: " + path);
        return std::nullopt;
    }
    if (auto fields = rest.find("fields"); fields != rest.end())
        document.fields = decodeRestFields(*fields, problems, document.id);
    if (auto time = rest.find("updateTime"); time != rest.end() && time->is_string())
        document.updateTime = parseCloudTime(time->get_ref<const std::string&>());
    return document;
}

json encodeRestDocument(const CloudDocument& document, std::string_view collectionName) {
    // decodeRestDocument takes the id back from the end of this name.
    json out = {{"name", std::string(collectionName) + "/" + document.id},
                {"fields", encodeRestFields(document.fields)}};
    if (document.updateTime) {
        out["updateTime"] = formatCloudTime(*document.updateTime);
        // The document holds no creation time of its own, so the update time fills both.
        out["createTime"] = formatCloudTime(*document.updateTime);
    }
    return out;
}

CloudFieldReader::CloudFieldReader(const CloudDocument& document, std::string_view collection)
    : document_(document), where_(std::string(collection) + "/" + document.id) {}

const CloudValue* CloudFieldReader::present(std::string_view field) const {
    const CloudValue* value = document_.get(field);
    return value && !value->isNull() ? value : nullptr;
}

// Returns false in every case, so that a reader can record the problem and fail in one statement.
bool CloudFieldReader::wrongKind(std::string_view field, std::string_view expected, const CloudValue& found) {
    problems_.push_back(where_ + ": " + std::string(field) + ": expected " + std::string(expected) +
                        ", found " + std::string(found.kindName()));
    return false;
}

bool CloudFieldReader::text(std::string_view field, std::string& out) {
    const CloudValue* value = present(field);
    if (!value)
        return false;
    using Kind = CloudValue::Kind;
    // Numbers are accepted as text and converted; other kinds, such as booleans, are refused.
    if (value->kind() != Kind::String && value->kind() != Kind::Integer && value->kind() != Kind::Double)
        return wrongKind(field, "text", *value);
    out = value->toText();
    return true;
}

bool CloudFieldReader::boolean(std::string_view field, bool& out) {
    const CloudValue* value = present(field);
    if (!value)
        return false;
    if (auto b = value->asBoolean()) {
        out = *b;
        return true;
    }
    return wrongKind(field, "boolean", *value);
}

bool CloudFieldReader::timestamp(std::string_view field, CloudTime& out) {
    const CloudValue* value = present(field);
    if (!value)
        return false;
    if (auto t = value->asTimestamp()) {
        out = *t;
        return true;
    }
    return wrongKind(field, "timestamp", *value);
}

bool CloudFieldReader::textList(std::string_view field, std::vector<std::string>& out) {
    const CloudValue* value = present(field);
    if (!value)
        return false;
    const CloudValue::Array* array = value->asArray();
    if (!array)
        return wrongKind(field, "array", *value);
    // Old contents go only once the field is known to be an array. An empty array therefore gives
    // an empty list and true.
    out.clear();
    out.reserve(array->size());
    for (const auto& element : *array)
        out.push_back(element.toText());
    return true;
}

// Reads by way of the value's text, so a number stored as a string works too: " +12.5 " is trimmed
// to "12.5" and gives 12.5. Integers beyond 2^53 may be rounded, since the result is a double.
bool CloudFieldReader::number(std::string_view field, double& out) {
    const CloudValue* value = present(field);
    if (!value)
        return false;
    const std::string text = value->toText();
    // Plain decimal text only, whatever the locale: from_chars reads neither "0x1p3" nor "1,5".
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (digits.size() > 1 && digits.front() == '+')
        digits.remove_prefix(1);
    double parsed = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, parsed, std::chars_format::general);
    // Parsing must use up the whole text, which refuses "12px". The finite test is needed because
    // from_chars also reads "inf" and "nan".
    if (digits.empty() || ec != std::errc() || ptr != end || !std::isfinite(parsed)) {
        problems_.push_back(where_ + ": " + std::string(field) + ": expected a number, found " +
                            std::string(value->kindName()) + " " + text);
        return false;
    }
    out = parsed;
    return true;
}

void CloudFieldReader::logProblems() const {
    // The list is not cleared, so a second call logs the same lines again.
    for (const auto& line : problems_)
        Log::warning("cloud database: " + line);
}

} // namespace tromo::platform
