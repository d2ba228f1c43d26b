#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tromo::platform {

// A moment in UTC, to the microsecond: what the database's timestamps hold.
using CloudTime = std::chrono::sys_time<std::chrono::microseconds>;

// The earliest and the latest moment the database can hold: 0001-01-01T00:00:00Z and
// 9999-12-31T23:59:59.999999Z. Records use them for "since ever" and "for ever".
CloudTime cloudTimeMin();
CloudTime cloudTimeMax();
// Reads RFC 3339 text ("2024-05-01T12:00:00Z", "2024-05-01T14:00:00.25+02:00"); none when the text is
// not one or names a moment outside the range above. Digits below the microsecond are dropped.
std::optional<CloudTime> parseCloudTime(std::string_view text);
// "2024-05-01T12:00:00Z", with a fraction of a second only when there is one.
std::string formatCloudTime(CloudTime time);

class CloudValue;

// The fields of a document or of a map value, kept in name order. Names are unique.
class CloudMap {
public:
    using Entry = std::pair<std::string, CloudValue>;

    CloudMap() = default;
    CloudMap(std::initializer_list<Entry> entries);

    // The value under the name, or null when there is none.
    const CloudValue* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Adds the value, or replaces the one already under the name.
    void set(std::string name, CloudValue value);
    bool erase(std::string_view name);

    // Defined after CloudValue: a vector's members need its element type complete.
    bool empty() const;
    std::size_t size() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    friend bool operator==(const CloudMap& a, const CloudMap& b);

private:
    std::vector<Entry> entries_;
};

// One typed value of a document: null, boolean, integer, double, timestamp, text, array or map.
class CloudValue {
public:
    enum class Kind { Null, Boolean, Integer, Double, Timestamp, String, Array, Map };
    using Array = std::vector<CloudValue>;

    CloudValue() = default; // null

    static CloudValue null() { return {}; }
    static CloudValue boolean(bool value) { return CloudValue(Storage(std::in_place_index<1>, value)); }
    static CloudValue integer(std::int64_t value) {
        return CloudValue(Storage(std::in_place_index<2>, value));
    }
    static CloudValue real(double value) { return CloudValue(Storage(std::in_place_index<3>, value)); }
    static CloudValue timestamp(CloudTime value) {
        return CloudValue(Storage(std::in_place_index<4>, value));
    }
    static CloudValue string(std::string value) {
        return CloudValue(Storage(std::in_place_index<5>, std::move(value)));
    }
    static CloudValue array(Array values) {
        return CloudValue(Storage(std::in_place_index<6>, std::move(values)));
    }
    static CloudValue map(CloudMap fields) {
        return CloudValue(Storage(std::in_place_index<7>, std::move(fields)));
    }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    // "null", "boolean", "integer", "double", "timestamp", "text", "array" or "map", for problem lines.
    std::string_view kindName() const { return kindName(kind()); }
    static std::string_view kindName(Kind kind);
    bool isNull() const { return kind() == Kind::Null; }

    // Each reads the value only when it is of that kind; asDouble also takes an integer.
    std::optional<bool> asBoolean() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asDouble() const;
    std::optional<CloudTime> asTimestamp() const;
    const std::string* asString() const { return std::get_if<5>(&storage_); }
    const Array* asArray() const { return std::get_if<6>(&storage_); }
    const CloudMap* asMap() const { return std::get_if<7>(&storage_); }

    // The value as text: a text as it is, null as "", a boolean as "true" or "false", an integer in
    // decimal, a double in the shortest form that reads back the same, a timestamp in RFC 3339, and an
    // array or a map as compact JSON of its elements' plain values.
    std::string toText() const;
    // The value as plain JSON (timestamps as {"$timestamp": "..."}); the inverse of fromPlainJson.
    nlohmann::json toPlainJson() const;

    // Plain JSON as typed values, for seed data and tests: text, booleans, null, arrays and objects
    // (maps) as themselves; a whole number is an integer and any other number a double; an object
    // holding only "$timestamp" with RFC 3339 text is a timestamp. Parts that cannot be read are left
    // out, each with a line in `problems`.
    static CloudValue fromPlainJson(const nlohmann::json& plain,
                                    std::vector<std::string>* problems = nullptr);

    // Equal kinds and equal contents; two doubles that are both NaN count as equal, so that a listener
    // does not see a change where nothing changed.
    friend bool operator==(const CloudValue& a, const CloudValue& b);

private:
    using Storage =
        std::variant<std::monostate, bool, std::int64_t, double, CloudTime, std::string, Array, CloudMap>;
    explicit CloudValue(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

inline bool CloudMap::empty() const { return entries_.empty(); }
inline std::size_t CloudMap::size() const { return entries_.size(); }
inline std::vector<CloudMap::Entry>::const_iterator CloudMap::begin() const { return entries_.begin(); }
inline std::vector<CloudMap::Entry>::const_iterator CloudMap::end() const { return entries_.end(); }

// The database's REST form of a value: {"stringValue": "x"}, {"integerValue": "12"}, {"doubleValue": 1.5},
// {"booleanValue": true}, {"timestampValue": "..."}, {"nullValue": null}, {"arrayValue": {"values": [...]}},
// {"mapValue": {"fields": {...}}}. A value of an unknown or broken kind gives none and a line in
// `problems`, prefixed with `path`; inside arrays and maps only the broken element is left out.
std::optional<CloudValue> decodeRestValue(const nlohmann::json& rest, std::vector<std::string>& problems,
                                          const std::string& path);
nlohmann::json encodeRestValue(const CloudValue& value);
// The "fields" object of a document or map value.
CloudMap decodeRestFields(const nlohmann::json& fields, std::vector<std::string>& problems,
                          const std::string& path);
nlohmann::json encodeRestFields(const CloudMap& fields);

} // namespace tromo::platform
