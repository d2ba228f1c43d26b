#include "platform/json/JsonMapper.h"

#include "platform/engine/Log.h"

#include "platform/json/JsonFields.h"

namespace tromo::platform::json_detail {
namespace {

// What a value is, in the report's words; numbers are shown, text is not (it may be long, or private).
std::string describe(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "boolean";
    case nlohmann::json::value_t::string:
        return "text";
    case nlohmann::json::value_t::array:
        return "array";
    case nlohmann::json::value_t::object:
        return "object";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return value.dump();
    default:
        return "binary";
    }
}

} // namespace

std::size_t Reader::enterMember(std::string_view name) {
    const std::size_t mark = path_.size();
    if (!path_.empty())
        path_ += '.';
    path_ += name;
    return mark;
}

std::size_t Reader::enterIndex(std::size_t index) {
    const std::size_t mark = path_.size();
    path_ += '[';
    path_ += std::to_string(index);
    path_ += ']';
    return mark;
}

bool Reader::wrongKind(std::string_view expected, const nlohmann::json& found) {
    if (report_) {
        std::string line = path_.empty() ? std::string("top level") : path_;
        line += ": expected ";
        line += expected;
        line += ", found ";
        line += describe(found);
        report_->add(std::move(line));
    }
    return false;
}

std::optional<nlohmann::json> parseText(std::string_view text, JsonReport* report) {
    // Records hold nlohmann::json members, which copy by recursion; the limits keep that in bounds.
    if (auto broken = checkDocumentLimits(text, "the text")) {
        if (report)
            report->add(broken->message);
        return std::nullopt;
    }
    // The parser reports where the text breaks only by exception; it is caught here so that none leaves
    // the mapper.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        if (report) {
            // Drops the library's "[json.exception.parse_error.101] " tag; the rest says where and why.
            std::string_view message = error.what();
            if (const auto tagEnd = message.find("] "); message.starts_with("[json.exception.") &&
                                                        tagEnd != std::string_view::npos)
                message.remove_prefix(tagEnd + 2);
            report->add("malformed JSON: " + std::string(message));
        }
        return std::nullopt;
    }
}

std::string dumpText(const nlohmann::json& json, int indent) {
    return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tromo::platform::json_detail

namespace tromo::platform {

void JsonReport::logWarnings(std::string_view prefix) const {
    for (const auto& line : lines) Log::warning(std::string(prefix) + line);
}

} // namespace tromo::platform
