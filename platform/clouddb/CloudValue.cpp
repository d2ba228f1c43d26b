/*
 * Holds typed database values and converts them to and from text, plain JSON and the database's
 * REST form. Arrays and maps contain values themselves, so the conversions and the comparison
 * recurse, with decodeRestValue and decodeRestFields calling each other, as their encoding
 * counterparts do. Timestamps in all these forms go through parseCloudTime and formatCloudTime.
 * Decoding does not stop at a broken part: it adds a line to the caller's problem list and carries
 * on with the rest. Maps rest on a vector sorted by name, an order that lookups by binary search
 * depend on.
 */
#include "platform/clouddb/CloudValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tromo::platform {

using nlohmann::json;
using namespace std::chrono;

// --- Time ---

CloudTime cloudTimeMin() {
    return CloudTime(sys_days(year(1) / January / 1));
}

CloudTime cloudTimeMax() {
    return CloudTime(sys_days(year(9999) / December / 31)) + hours(23) + minutes(59) + seconds(59) +
           microseconds(999999);
}

namespace {

// Reads exactly `count` digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // Both outputs change only after the last digit has been checked, so a failed read leaves pos
    // and out as they were.
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

std::optional<CloudTime> parseCloudTime(std::string_view text) {
    std::size_t pos = 0;
    // These are filled by the reads below, whose short-circuit chains return before an unread one
    // could be used.
    int y, mo, d, h, mi, s;
    if (!readDigits(text, pos, 4, y) || !expect(text, pos, '-') || !readDigits(text, pos, 2, mo) ||
        !expect(text, pos, '-') || !readDigits(text, pos, 2, d))
        return std::nullopt;
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't'))
        return std::nullopt;
    ++pos;
    if (!readDigits(text, pos, 2, h) || !expect(text, pos, ':') || !readDigits(text, pos, 2, mi) ||
        !expect(text, pos, ':') || !readDigits(text, pos, 2, s))
        return std::nullopt;
    long long micros = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits after the sixth are counted and stepped over but not added, which truncates:
            // ".1234567" gives 123456 microseconds.
            if (digits < 6)
                micros = micros * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        // Scales a short fraction up to microseconds: ".25" leaves 25 after two digits, and four
        // more factors of ten make it 250000.
        for (std::size_t i = digits; i < 6; ++i)
            micros *= 10;
    }
    int offsetMinutes = 0;
    if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int oh, om;
        if (!readDigits(text, pos, 2, oh) || !expect(text, pos, ':') || !readDigits(text, pos, 2, om) ||
            oh > 23 || om > 59)
            return std::nullopt;
        // Minutes east of UTC: "+02:00" gives 120 and "-05:30" gives -330. The sum below subtracts
        // it, so 14:00+02:00 becomes 12:00 UTC.
        offsetMinutes = sign * (oh * 60 + om);
    } else {
        return std::nullopt;
    }
    // The whole text must be used up; anything after the zone makes it no timestamp.
    if (pos != text.size())
        return std::nullopt;
    // A leap second reads as the last second of its minute's end, as the database itself does not
    // hold leap seconds.
    if (h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    // The fraction stays, so 23:59:60.5 becomes 23:59:59.5.
    if (s == 60)
        s = 59;
    // year_month_day accepts impossible dates such as 2023-02-29 and only ok() tells, so the check
    // has to come before the conversion to sys_days.
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!date.ok())
        return std::nullopt;
    const CloudTime time = CloudTime(sys_days(date)) + hours(h) + minutes(mi) + seconds(s) +
                           microseconds(micros) - minutes(offsetMinutes);
    // Checked on the UTC result because the offset can push a valid local time out of range:
    // 0001-01-01T00:00:00+01:00 falls in the year 0. Year 0000 itself is usually turned away here
    // too.
    if (time < cloudTimeMin() || time > cloudTimeMax())
        return std::nullopt;
    return time;
}

std::string formatCloudTime(CloudTime time) {
    // floor rounds towards the past, also before 1970, so the time within the day is never
    // negative. One microsecond before the epoch gives the day 1969-12-31 and 86399999999
    // microseconds, printed as 23:59:59.999999.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const auto inDay = time - CloudTime(day);
    const long long totalMicros = inDay.count();
    const long long secondsInDay = totalMicros / 1000000;
    const long long micros = totalMicros % 1000000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), secondsInDay / 3600,
                  (secondsInDay / 60) % 60, secondsInDay % 60);
    std::string text = buffer;
    if (micros != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%06lld", micros);
        std::string f = fraction;
        // Drops trailing zeros, so 250000 is written as ".25". The loop ends before the point
        // because micros is not zero here and so has a digit other than 0.
        while (f.back() == '0')
            f.pop_back();
        text += f;
    }
    return text + "Z";
}

// --- Maps ---

CloudMap::CloudMap(std::initializer_list<Entry> entries) {
    // Going through set sorts the entries whatever order they are listed in, and of two with the
    // same name the later one wins.
    for (const auto& e : entries)
        set(e.first, e.second);
}

const CloudValue* CloudMap::find(std::string_view name) const {
    // lower_bound gives the first entry whose name is not less than the one sought. That may be a
    // later name or the end, hence both checks below.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                               [](const Entry& e, std::string_view n) { return e.first < n; });
    return it != entries_.end() && it->first == name ? &it->second : nullptr;
}

void CloudMap::set(std::string name, CloudValue value) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                               [](const Entry& e, const std::string& n) { return e.first < n; });
    // The same position serves both cases: it is the entry to overwrite, or the place where a new
    // one keeps the vector sorted. Inserting shifts the later entries, so pointers from find do
    // not outlast a change to the map.
    if (it != entries_.end() && it->first == name)
        it->second = std::move(value);
    else
        entries_.insert(it, Entry(std::move(name), std::move(value)));
}

bool CloudMap::erase(std::string_view name) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                               [](const Entry& e, std::string_view n) { return e.first < n; });
    if (it == entries_.end() || it->first != name)
        return false;
    entries_.erase(it);
    return true;
}

bool operator==(const CloudMap& a, const CloudMap& b) {
    return a.entries_ == b.entries_;
}

// --- Values ---

std::string_view CloudValue::kindName(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return "boolean";
    case Kind::Integer:
        return "integer";
    case Kind::Double:
        return "double";
    case Kind::Timestamp:
        return "timestamp";
    case Kind::String:
        return "text";
    case Kind::Array:
        return "array";
    case Kind::Map:
        return "map";
    }
    return "unknown";
}

std::optional<bool> CloudValue::asBoolean() const {
    // The number is the alternative's position in Storage, and kind() casts that position to Kind.
    // The enum, the variant and these indexes must therefore change together.
    if (const bool* b = std::get_if<1>(&storage_))
        return *b;
    return std::nullopt;
}

std::optional<std::int64_t> CloudValue::asInteger() const {
    if (const std::int64_t* i = std::get_if<2>(&storage_))
        return *i;
    return std::nullopt;
}

std::optional<double> CloudValue::asDouble() const {
    if (const double* d = std::get_if<3>(&storage_))
        return *d;
    // Integers beyond 2^53 in size may be rounded by this conversion.
    if (const std::int64_t* i = std::get_if<2>(&storage_))
        return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<CloudTime> CloudValue::asTimestamp() const {
    if (const CloudTime* t = std::get_if<4>(&storage_))
        return *t;
    return std::nullopt;
}

namespace {
// Shared by toText, toPlainJson and encodeRestValue. The three special spellings are the ones
// decodeRestValue accepts for a doubleValue.
std::string doubleText(double d) {
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 300.0 gives "300" and 0.1 gives "0.1". It adds no terminating null, so the string is built
    // from the two pointers.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}
} // namespace

std::string CloudValue::toText() const {
    // The switch settles the kind first, which is what lets each case dereference its accessor
    // without a check.
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return *asBoolean() ? "true" : "false";
    case Kind::Integer:
        return std::to_string(*asInteger());
    case Kind::Double:
        return doubleText(*asDouble());
    case Kind::Timestamp:
        return formatCloudTime(*asTimestamp());
    case Kind::String:
        return *asString();
    case Kind::Array:
    case Kind::Map:
        return toPlainJson().dump();
    }
    return {};
}

json CloudValue::toPlainJson() const {
    switch (kind()) {
    case Kind::Null:
        return nullptr;
    case Kind::Boolean:
        return *asBoolean();
    case Kind::Integer:
        return *asInteger();
    case Kind::Double: {
        const double d = *asDouble();
        // JSON has no NaN or infinity, and the library would dump them as null, so they are
        // written as text.
        return std::isfinite(d) ? json(d) : json(doubleText(d));
    }
    case Kind::Timestamp:
        return json{{"$timestamp", formatCloudTime(*asTimestamp())}};
    case Kind::String:
        return *asString();
    case Kind::Array: {
        // Starting from an explicit array keeps an empty one as []; a default json would stay
        // null.
        json out = json::array();
        for (const auto& v : *asArray())
            out.push_back(v.toPlainJson());
        return out;
    }
    case Kind::Map: {
        json out = json::object();
        for (const auto& [name, v] : *asMap())
            out[name] = v.toPlainJson();
        return out;
    }
    }
    return nullptr;
}

CloudValue CloudValue::fromPlainJson(const json& plain, std::vector<std::string>* problems) {
    switch (plain.type()) {
    case json::value_t::null:
        return null();
    case json::value_t::boolean:
        return boolean(plain.get<bool>());
    case json::value_t::number_integer:
        return integer(plain.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        const auto u = plain.get<std::uint64_t>();
        // The library keeps non-negative numbers it parses as unsigned, so ordinary whole numbers
        // arrive here too. Up to 9223372036854775807 they become integers; a larger one becomes a
        // double, so 18446744073709551615 is rounded to 2^64.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return integer(static_cast<std::int64_t>(u));
        return real(static_cast<double>(u));
    }
    case json::value_t::number_float:
        return real(plain.get<double>());
    case json::value_t::string:
        return string(plain.get<std::string>());
    case json::value_t::array: {
        Array values;
        for (const auto& element : plain)
            values.push_back(fromPlainJson(element, problems));
        return array(std::move(values));
    }
    case json::value_t::object: {
        // The size check matters: an object with further members beside "$timestamp" is read as an
        // ordinary map.
        if (plain.size() == 1 && plain.contains("$timestamp")) {
            const auto& text = plain["$timestamp"];
            if (text.is_string()) {
                if (auto t = parseCloudTime(text.get<std::string>()))
                    return timestamp(*t);
            }
            if (problems)
                problems->push_back("not a timestamp: " + text.dump());
            return null();
        }
        CloudMap fields;
        for (const auto& [name, element] : plain.items())
            fields.set(name, fromPlainJson(element, problems));
        return map(std::move(fields));
    }
    default:
        if (problems)
            problems->push_back("not a plain value: " + plain.dump());
        return null();
    }
}

bool operator==(const CloudValue& a, const CloudValue& b) {
    // An integer 1 and a double 1.0 are different values here, although asDouble gives the same
    // number for both.
    if (a.kind() != b.kind())
        return false;
    if (a.kind() == CloudValue::Kind::Double) {
        // NaN is not equal to itself, so comparing the storage would report a change each time.
        // Arrays and maps compare their elements with this operator, so the rule holds at any
        // depth.
        const double x = *a.asDouble(), y = *b.asDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a.storage_ == b.storage_;
}

// --- The REST form ---

namespace {

std::optional<std::int64_t> parseInt64(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces, takes no plus sign and reports overflow in ec. It stops at the
    // first character that does not fit, so "12x" is caught by ptr != end, and
    // "9223372036854775808" by ec.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

// Returns the empty result as well, so a caller can record the problem and give up in one
// statement.
std::optional<CloudValue> fail(std::vector<std::string>& problems, const std::string& path,
                               std::string what) {
    problems.push_back(path + ": " + std::move(what));
    return std::nullopt;
}

} // namespace

std::optional<CloudValue> decodeRestValue(const json& rest, std::vector<std::string>& problems,
                                          const std::string& path) {
    // With exactly one member, begin() below is that member: its key names the kind and its value
    // is the content.
    if (!rest.is_object() || rest.size() != 1)
        return fail(problems, path, "not a typed value: " + rest.dump());
    const auto entry = rest.begin();
    const std::string& kind = entry.key();
    const json& v = entry.value();
    if (kind == "nullValue")
        return CloudValue::null();
    if (kind == "booleanValue") {
        if (v.is_boolean())
            return CloudValue::boolean(v.get<bool>());
        return fail(problems, path, "booleanValue is not true or false");
    }
    if (kind == "integerValue") {
        // The REST form writes 64-bit integers as text; a plain JSON integer is taken too.
        if (v.is_string()) {
            if (auto i = parseInt64(v.get_ref<const std::string&>()))
                return CloudValue::integer(*i);
        } else if (v.is_number_integer()) {
            return CloudValue::integer(v.get<std::int64_t>());
        }
        return fail(problems, path, "integerValue is not a 64-bit integer: " + v.dump());
    }
    if (kind == "doubleValue") {
        if (v.is_number())
            return CloudValue::real(v.get<double>());
        if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            if (s == "NaN")
                return CloudValue::real(std::numeric_limits<double>::quiet_NaN());
            if (s == "Infinity")
                return CloudValue::real(std::numeric_limits<double>::infinity());
            if (s == "-Infinity")
                return CloudValue::real(-std::numeric_limits<double>::infinity());
        }
        return fail(problems, path, "doubleValue is not a number: " + v.dump());
    }
    if (kind == "timestampValue") {
        if (v.is_string()) {
            if (auto t = parseCloudTime(v.get_ref<const std::string&>()))
                return CloudValue::timestamp(*t);
        }
        return fail(problems, path, "timestampValue is not an RFC 3339 time: " + v.dump());
    }
    if (kind == "stringValue") {
        if (v.is_string())
            return CloudValue::string(v.get<std::string>());
        return fail(problems, path, "stringValue is not a text");
    }
    if (kind == "arrayValue") {
        if (!v.is_object())
            return fail(problems, path, "arrayValue is not an object");
        CloudValue::Array values;
        // An arrayValue without "values" is an empty array, not a problem.
        if (auto it = v.find("values"); it != v.end()) {
            if (!it->is_array())
                return fail(problems, path, "arrayValue.values is not an array");
            for (std::size_t i = 0; i < it->size(); ++i) {
                // The path names the position in the reply, as in "tags[2]". A broken element is
                // skipped without a placeholder, so later ones move up: of three with the middle
                // one broken, two remain and the problem line says [1].
                if (auto element = decodeRestValue((*it)[i], problems, path + "[" + std::to_string(i) + "]"))
                    values.push_back(std::move(*element));
            }
        }
        return CloudValue::array(std::move(values));
    }
    if (kind == "mapValue") {
        if (!v.is_object())
            return fail(problems, path, "mapValue is not an object");
        auto it = v.find("fields");
        // A missing "fields" quietly gives an empty map. One that is not an object also gives an
        // empty map, but decodeRestFields adds a line for it.
        return CloudValue::map(it == v.end() ? CloudMap() : decodeRestFields(*it, problems, path));
    }
    return fail(problems, path, "values of the kind " + kind + " are not read");
}

CloudMap decodeRestFields(const json& fields, std::vector<std::string>& problems, const std::string& path) {
    CloudMap out;
    if (!fields.is_object()) {
        problems.push_back(path + ": fields is not an object");
        return out;
    }
    for (const auto& [name, rest] : fields.items()) {
        // Builds the dotted path for problem lines: "city" inside "address" becomes
        // "address.city", and with an empty path the name stands alone.
        const std::string fieldPath = path.empty() ? name : path + "." + name;
        if (auto value = decodeRestValue(rest, problems, fieldPath))
            out.set(name, std::move(*value));
    }
    return out;
}

json encodeRestValue(const CloudValue& value) {
    using Kind = CloudValue::Kind;
    switch (value.kind()) {
    case Kind::Null:
        // The library turns a list of string-and-value pairs into an object. The doubled braces
        // make it a list of one pair; with single braces this would be an array of two elements.
        return {{"nullValue", nullptr}};
    case Kind::Boolean:
        return {{"booleanValue", *value.asBoolean()}};
    case Kind::Integer:
        // Written as text because many JSON readers hold numbers as doubles, which cannot
        // represent every 64-bit integer. decodeRestValue reads it back through parseInt64.
        return {{"integerValue", std::to_string(*value.asInteger())}};
    case Kind::Double: {
        const double d = *value.asDouble();
        return {{"doubleValue", std::isfinite(d) ? json(d) : json(doubleText(d))}};
    }
    case Kind::Timestamp:
        return {{"timestampValue", formatCloudTime(*value.asTimestamp())}};
    case Kind::String:
        return {{"stringValue", *value.asString()}};
    case Kind::Array: {
        json values = json::array();
        for (const auto& v : *value.asArray())
            values.push_back(encodeRestValue(v));
        return {{"arrayValue", {{"values", std::move(values)}}}};
    }
    case Kind::Map:
        return {{"mapValue", {{"fields", encodeRestFields(*value.asMap())}}}};
    }
    return {{"nullValue", nullptr}};
}

json encodeRestFields(const CloudMap& fields) {
    // An empty map has to come out as {}: decodeRestFields would report the null of a default json
    // as not an object.
    json out = json::object();
    for (const auto& [name, value] : fields)
        out[name] = encodeRestValue(value);
    return out;
}

} // namespace tromo::platform
