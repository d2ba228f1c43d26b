#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Maps plain structs to and from JSON. A record names its fields once, after the struct and in the
// same namespace:
//
//     struct Mod {
//         std::string Name;
//         int Count = 0;
//         std::optional<std::vector<Tag>> Tags;
//     };
//     TROMO_JSON_RECORD(Mod, Name, Count, Tags)
//
// which gives `bool fromJson(const nlohmann::json&, Mod&, JsonReport* = nullptr)` and
// `nlohmann::json toJson(const Mod&)`, found by argument-dependent lookup.
//
// Field types: bool, the integer types, float, double, std::string, std::vector<T>,
// std::map<std::string, T>, std::optional<T>, other records, nlohmann::json (kept as it is) and enums
// (as their integer value).
//
// Reading is forgiving, one field at a time:
// - members are matched by their exact, case-sensitive name; unknown members are ignored;
// - a missing member, or a member that is null, leaves the field as it was (its default);
// - a number where text is expected becomes its text (an integer in decimal, any other number in the
//   shortest form that reads back the same), and a floating-point number with an integral value is
//   accepted as an integer; numeric text is not a number, though;
// - a number outside the range of its field is of the wrong kind, as is anything but a boolean for
//   bool;
// - a member of the wrong kind leaves its field alone and adds a line to the report; the other
//   fields still load. An array element or map value of the wrong kind is left out, with a line;
//   a null element counts as one unless the element type is optional or nlohmann::json.
// Writing puts out every field; an empty optional is written as null, and so is a float that is not
// finite, JSON having no such numbers.

namespace tromo::platform {

// The problems met while reading, one line each, such as "Tiles[3].Level: expected integer, found
// text". Callers decide whether they are worth logging.
struct JsonReport {
    std::vector<std::string> lines;

    bool empty() const { return lines.empty(); }
    void add(std::string line) { lines.push_back(std::move(line)); }
    // Each line as a warning in the log, after `prefix` ("roster reply: ").
    void logWarnings(std::string_view prefix) const;
};

namespace json_detail {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsMap : std::false_type {};
template <class T, class C, class A> struct IsMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

class Reader;
class Writer;

// A record is a type that TROMO_JSON_RECORD has given its field lists.
template <class T>
concept Record = requires(Reader& reader, Writer& writer, const nlohmann::json& object, T& record) {
    tromoJsonFields(reader, object, record);
    tromoJsonFields(writer, std::as_const(record));
};

template <class T> inline constexpr bool unsupported = false;

// Reads values into fields under the rules above, keeping the path of the value it is on for the
// report lines.
class Reader {
public:
    explicit Reader(JsonReport* report) : report_(report) {}

    template <class T> void member(const nlohmann::json& object, const char* name, T& field) {
        const auto it = object.find(name);
        if (it == object.end() || it->is_null())
            return;
        const std::size_t mark = enterMember(name);
        read(*it, field);
        leave(mark);
    }

    // Reads value into out; false, with a report line, when the value is of the wrong kind, in which
    // case out is as it was.
    template <class T> bool read(const nlohmann::json& value, T& out) {
        if constexpr (std::is_same_v<T, nlohmann::json>) {
            out = value;
            return true;
        } else if constexpr (IsOptional<T>::value) {
            if (value.is_null()) {
                out.reset();
                return true;
            }
            typename T::value_type inner{};
            if (!read(value, inner))
                return false;
            out = std::move(inner);
            return true;
        } else if constexpr (Record<T>) {
            if (!value.is_object())
                return wrongKind("object", value);
            tromoJsonFields(*this, value, out);
            return true;
        } else if constexpr (IsVector<T>::value) {
            if (!value.is_array())
                return wrongKind("array", value);
            T elements;
            elements.reserve(value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                typename T::value_type element{};
                const std::size_t mark = enterIndex(i);
                if (read(value[i], element))
                    elements.push_back(std::move(element));
                leave(mark);
            }
            out = std::move(elements);
            return true;
        } else if constexpr (IsMap<T>::value) {
            if (!value.is_object())
                return wrongKind("object", value);
            T entries;
            for (const auto& [key, item] : value.items()) {
                typename T::mapped_type entry{};
                const std::size_t mark = enterMember(key);
                if (read(item, entry))
                    entries.emplace(key, std::move(entry));
                leave(mark);
            }
            out = std::move(entries);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (value.is_string())
                out = value.get_ref<const std::string&>();
            else if (value.is_number())
                out = value.dump(); // The shortest text that reads back as the same number.
            else
                return wrongKind("text", value);
            return true;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!value.is_boolean())
                return wrongKind("boolean", value);
            out = value.get<bool>();
            return true;
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> number{};
            if (!readInteger(value, number))
                return wrongKind("integer", value);
            out = static_cast<T>(number);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            return readInteger(value, out) || wrongKind("integer", value);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!value.is_number())
                return wrongKind("number", value);
            const double number = value.get<double>();
            // NOTE: a double beyond the range of float has no float value; taking it would be
            // undefined, so it counts as the wrong kind.
            const auto largest = static_cast<double>(std::numeric_limits<T>::max());
            if (std::isfinite(number) && std::fabs(number) > largest)
                return wrongKind("number within range", value);
            out = static_cast<T>(number);
            return true;
        } else {
            static_assert(unsupported<T>, "this field type has no JSON mapping");
        }
    }

private:
    template <std::integral T> static bool readInteger(const nlohmann::json& value, T& out) {
        if (value.is_number_unsigned())
            return assignInRange(value.get<std::uint64_t>(), out);
        if (value.is_number_integer())
            return assignInRange(value.get<std::int64_t>(), out);
        if (value.is_number_float()) {
            const double number = value.get<double>();
            // Both bounds are exact in a double: -2^63 and 2^63.
            if (std::trunc(number) != number || number < -0x1p63 || number >= 0x1p63)
                return false;
            return assignInRange(static_cast<std::int64_t>(number), out);
        }
        return false;
    }

    template <std::integral From, std::integral To> static bool assignInRange(From number, To& out) {
        if (!std::in_range<To>(number))
            return false;
        out = static_cast<To>(number);
        return true;
    }

    std::size_t enterMember(std::string_view name);
    std::size_t enterIndex(std::size_t index);
    void leave(std::size_t mark) { path_.resize(mark); }
    bool wrongKind(std::string_view expected, const nlohmann::json& found);

    JsonReport* report_;
    std::string path_;
};

// Writes fields into one JSON object.
class Writer {
public:
    explicit Writer(nlohmann::json& object) : object_(object) {}

    template <class T> void member(const char* name, const T& field) { object_[name] = write(field); }

    template <class T> static nlohmann::json write(const T& value) {
        if constexpr (std::is_same_v<T, nlohmann::json>) {
            return value;
        } else if constexpr (IsOptional<T>::value) {
            return value ? write(*value) : nlohmann::json();
        } else if constexpr (Record<T>) {
            nlohmann::json object = nlohmann::json::object();
            Writer writer(object);
            tromoJsonFields(writer, value);
            return object;
        } else if constexpr (IsVector<T>::value) {
            nlohmann::json array = nlohmann::json::array();
            for (const auto& element : value)
                array.push_back(write(static_cast<const typename T::value_type&>(element)));
            return array;
        } else if constexpr (IsMap<T>::value) {
            nlohmann::json object = nlohmann::json::object();
            for (const auto& [key, entry] : value)
                object[key] = write(entry);
            return object;
        } else if constexpr (std::is_enum_v<T>) {
            return nlohmann::json(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
            return nlohmann::json(value);
        } else {
            static_assert(unsupported<T>, "this field type has no JSON mapping");
        }
    }

private:
    nlohmann::json& object_;
};

// Parses text; nullopt, with a report line, when it is not well-formed JSON.
std::optional<nlohmann::json> parseText(std::string_view text, JsonReport* report);
// Dumps without throwing: text that is not valid UTF-8 comes out with U+FFFD in place of the bad bytes.
std::string dumpText(const nlohmann::json& json, int indent);

} // namespace json_detail

// Reads a record (or a vector or map of records, or any other supported type) from JSON text.
// nullopt when the text is malformed or the top-level value is of the wrong kind; problems below the
// top level leave their fields at the defaults and are listed in the report.
template <class T> std::optional<T> parseRecord(std::string_view text, JsonReport* report = nullptr) {
    std::optional<nlohmann::json> json = json_detail::parseText(text, report);
    if (!json)
        return std::nullopt;
    T value{};
    json_detail::Reader reader(report);
    if (!reader.read(*json, value))
        return std::nullopt;
    return value;
}

// Compact JSON text by default; a non-negative indent pretty-prints with that many spaces.
template <class T> std::string toJsonText(const T& value, int indent = -1) {
    return json_detail::dumpText(json_detail::Writer::write(value), indent);
}

} // namespace tromo::platform

// Applies macro(name) to every further argument. Each argument takes one of the 3^5 rescans, so a
// record may name up to 243 fields.
#define TROMO_JSON_PARENS ()
#define TROMO_JSON_EXPAND(...) TROMO_JSON_EXPAND_4(TROMO_JSON_EXPAND_4(TROMO_JSON_EXPAND_4(__VA_ARGS__)))
#define TROMO_JSON_EXPAND_4(...) TROMO_JSON_EXPAND_3(TROMO_JSON_EXPAND_3(TROMO_JSON_EXPAND_3(__VA_ARGS__)))
#define TROMO_JSON_EXPAND_3(...) TROMO_JSON_EXPAND_2(TROMO_JSON_EXPAND_2(TROMO_JSON_EXPAND_2(__VA_ARGS__)))
#define TROMO_JSON_EXPAND_2(...) TROMO_JSON_EXPAND_1(TROMO_JSON_EXPAND_1(TROMO_JSON_EXPAND_1(__VA_ARGS__)))
#define TROMO_JSON_EXPAND_1(...) TROMO_JSON_EXPAND_0(TROMO_JSON_EXPAND_0(TROMO_JSON_EXPAND_0(__VA_ARGS__)))
#define TROMO_JSON_EXPAND_0(...) __VA_ARGS__
#define TROMO_JSON_FOR_EACH(macro, ...)                                                                      \
    __VA_OPT__(TROMO_JSON_EXPAND(TROMO_JSON_FOR_EACH_NEXT(macro, __VA_ARGS__)))
#define TROMO_JSON_FOR_EACH_NEXT(macro, first, ...)                                                          \
    macro(first) __VA_OPT__(TROMO_JSON_FOR_EACH_AGAIN TROMO_JSON_PARENS(macro, __VA_ARGS__))
#define TROMO_JSON_FOR_EACH_AGAIN() TROMO_JSON_FOR_EACH_NEXT

#define TROMO_JSON_READ_FIELD(name) reader.member(object, #name, record.name);
#define TROMO_JSON_WRITE_FIELD(name) writer.member(#name, record.name);

// Declares the JSON mapping of the record Type by its field names. Put it after the struct, in the
// struct's namespace, and after the mappings of the records it holds; a semicolon after it is optional.
// (The functions are marked maybe-unused because a record in an anonymous namespace may use only some.)
#define TROMO_JSON_RECORD(Type, ...)                                                                         \
    [[maybe_unused]] inline void tromoJsonFields(                                                            \
        [[maybe_unused]] ::tromo::platform::json_detail::Reader& reader,                                     \
        [[maybe_unused]] const nlohmann::json& object, [[maybe_unused]] Type& record) {                      \
        TROMO_JSON_FOR_EACH(TROMO_JSON_READ_FIELD, __VA_ARGS__)                                              \
    }                                                                                                        \
    [[maybe_unused]] inline void tromoJsonFields(                                                            \
        [[maybe_unused]] ::tromo::platform::json_detail::Writer& writer,                                     \
        [[maybe_unused]] const Type& record) {                                                               \
        TROMO_JSON_FOR_EACH(TROMO_JSON_WRITE_FIELD, __VA_ARGS__)                                             \
    }                                                                                                        \
    [[maybe_unused]] inline bool fromJson(const nlohmann::json& value, Type& record,                         \
                                          ::tromo::platform::JsonReport* report = nullptr) {                 \
        return ::tromo::platform::json_detail::Reader(report).read(value, record);                           \
    }                                                                                                        \
    [[maybe_unused]] inline nlohmann::json toJson(const Type& record) {                                      \
        return ::tromo::platform::json_detail::Writer::write(record);                                        \
    }
