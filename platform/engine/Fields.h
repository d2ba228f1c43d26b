/*
 * Turns values of scene JSON into component fields, choosing the reader at compile time by the
 * field's type. TypeBuilder::field stores one closure per named field; the closure calls
 * FieldCodec for the member's type, and the list codec calls the codec of its element in turn. A
 * value of the wrong form is reported through the LoadContext rather than thrown, so loading can
 * go on. References to other objects go into the context's deferred queue, because their targets
 * may not exist yet when the field is read.
 */
#pragma once

// Reading serialized fields from scene data. Include this where a component type defines bind().

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/AssetReference.h"
#include "platform/engine/Event.h"
#include "platform/engine/LoadContext.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// The second parameter exists for enable_if: the integer, enumeration and floating-point codecs
// below switch themselves on through it. The primary stays undefined, so a field type without a
// codec fails to compile.
template <class T, class = void>
struct FieldCodec; // no codec for this field type: add one below

namespace detail {
bool readFloat(const nlohmann::json& j, float& out);
bool readFloats(const nlohmann::json& j, float* out, std::size_t count, std::size_t minimum);
bool readColor(const nlohmann::json& j, Color& out);
void bindPersistentCalls(const nlohmann::json& j, LoadContext& ctx, GameObject* holder,
                         std::function<void(Ref<Object>, std::function<void()>)> add);
} // namespace detail

template <>
struct FieldCodec<bool> {
    static void read(const nlohmann::json& j, bool& out, LoadContext& ctx) {
        if (j.is_boolean())
            out = j.get<bool>();
        else
            ctx.error("expected true or false");
    }
};

namespace detail {
// An integer of scene data that fits T; false for anything else, a number too large included.
template <class T> bool readInteger(const nlohmann::json& j, T& out) {
    // Unsigned comes first because is_number_integer is also true for unsigned values, and one
    // above the int64 maximum would change in the signed branch. in_range compares without
    // converting: 300 for a uint8_t gives false and leaves out untouched.
    if (j.is_number_unsigned()) {
        const auto value = j.get<std::uint64_t>();
        if (!std::in_range<T>(value))
            return false;
        out = static_cast<T>(value);
        return true;
    }
    if (j.is_number_integer()) {
        const auto value = j.get<std::int64_t>();
        if (!std::in_range<T>(value))
            return false;
        out = static_cast<T>(value);
        return true;
    }
    return false;
}
} // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const nlohmann::json& j, T& out, LoadContext& ctx) {
        if (!detail::readInteger(j, out))
            ctx.error("expected an integer");
    }
};

// Scene data holds the number, so renaming an enumerator is harmless, while renumbering one
// changes what existing data means.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(const nlohmann::json& j, T& out, LoadContext& ctx) {
        std::underlying_type_t<T> value{};
        if (detail::readInteger(j, value))
            out = static_cast<T>(value);
        else
            ctx.error("expected the integer value of an enumeration");
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const nlohmann::json& j, T& out, LoadContext& ctx) {
        float f;
        if (detail::readFloat(j, f))
            out = static_cast<T>(f);
        else
            ctx.error("expected a number");
    }
};

template <>
struct FieldCodec<std::string> {
    static void read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
        if (j.is_string())
            out = j.get<std::string>();
        else
            ctx.error("expected a text");
    }
};

template <>
struct FieldCodec<AssetReference> {
    static void read(const nlohmann::json& j, AssetReference& out, LoadContext& ctx) {
        if (j.is_string())
            out.key = j.get<std::string>();
        else
            ctx.error("expected a content key");
    }
};

template <>
struct FieldCodec<Vector2> {
    static void read(const nlohmann::json& j, Vector2& out, LoadContext& ctx) {
        float v[2];
        if (detail::readFloats(j, v, 2, 2))
            out = {v[0], v[1]};
        else
            ctx.error("expected [x, y]");
    }
};

template <>
struct FieldCodec<Vector3> {
    static void read(const nlohmann::json& j, Vector3& out, LoadContext& ctx) {
        float v[3];
        if (detail::readFloats(j, v, 3, 3))
            out = {v[0], v[1], v[2]};
        else
            ctx.error("expected [x, y, z]");
    }
};

template <>
struct FieldCodec<Color> {
    static void read(const nlohmann::json& j, Color& out, LoadContext& ctx) {
        if (!detail::readColor(j, out)) ctx.error("expected a colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
    }
};

template <>
struct FieldCodec<nlohmann::json> {
    static void read(const nlohmann::json& j, nlohmann::json& out, LoadContext&) { out = j; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.error("expected a list");
            return;
        }
        // Replaces the defaults the list held. An item that cannot be read still takes up its
        // place.
        out.clear();
        // Needed for more than speed: the Ref codec keeps the address of its element for later,
        // and a vector growing in this loop would move the elements and leave that address
        // dangling.
        out.reserve(j.size());
        for (const auto& item : j) {
            out.emplace_back();
            FieldCodec<T>::read(item, out.back(), ctx);
        }
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static void read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
        if (j.is_null()) return;
        if (!j.is_string() || !j.get_ref<const std::string&>().starts_with("@")) {
            ctx.error("expected a reference such as \"@Path/To/Child\"");
            return;
        }
        // The current object changes as loading goes on, so the holder is captured now and made
        // current again in the deferred work; errors then name the right object and "@./" paths
        // start from it.
        GameObject* holder = ctx.current();
        // The field and the context are held by reference, so both must stay in place until
        // runDeferred; the text is copied and does not depend on j.
        ctx.defer([&out, &ctx, holder, reference = j.get<std::string>()] {
            ctx.setCurrent(holder);
            GameObject* found = ctx.resolve(reference, holder);
            if (!found) {
                ctx.error("no object at " + reference);
                return;
            }
            if constexpr (std::is_same_v<T, GameObject>) {
                out = found;
            } else {
                // A missing component is reported and sets the field to null, whereas an
                // unresolved path above leaves the field as it was.
                T* component = found->GetComponent<T>();
                if (!component) ctx.error("the object at " + reference + " lacks the component the field needs");
                out = component;
            }
        });
    }
};

// Bindings of an event to component methods: "Type.Method", "@Path:Type.Method", or a list of them.
template <class... Args>
struct FieldCodec<Event<Args...>> {
    static void read(const nlohmann::json& j, Event<Args...>& out, LoadContext& ctx) {
        detail::bindPersistentCalls(j, ctx, ctx.current(), [&out](Ref<Object> target, std::function<void()> call) {
            out.addPersistent(target, std::move(call));
        });
    }
};

// Owner may be a base class of T, so inherited members bind too. The closure's static_cast is
// unchecked: the Component passed in must really be a T.
template <class T>
template <class Owner, class Member>
TypeBuilder<T>& TypeBuilder<T>::field(const char* name, Member Owner::*member) {
    info_.fields.push_back({name, [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                                FieldCodec<Member>::read(j, static_cast<T&>(c).*member, ctx);
                            }});
    return *this;
}

} // namespace tromo::platform
