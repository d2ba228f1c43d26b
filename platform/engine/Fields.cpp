/*
 * Turns JSON values from scene data into numbers, colours and event bindings. The readers report
 * failure through their result and leave messages to the caller, while bindings log errors to the
 * load context and resolve their targets in a deferred step.
 */
#include "platform/engine/Fields.h"

#include <cmath>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/LoadContext.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

using json = nlohmann::json;

namespace detail {

bool readFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    // A number beyond the range of float has no float value (converting it is undefined).
    const double value = j.get<double>();
    // Written as a negated comparison so that NaN, which compares false, is refused as well.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(value);
    return true;
}

bool readFloats(const json& j, float* out, std::size_t count, std::size_t minimum) {
    if (!j.is_array() || j.size() < minimum || j.size() > count) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Elements before the bad one have already been written, so on failure the output may be
        // partly changed; readColor reads into a local array for that reason.
        if (!readFloat(j[i], out[i])) return false;
    }
    return true;
}

bool readColor(const json& j, Color& out) {
    if (j.is_string()) {
        const auto color = Color::fromHex(j.get_ref<const std::string&>());
        if (color) out = *color;
        return color.has_value();
    }
    // Alpha stays 1 when three numbers are given: [0.2, 0.4, 0.6] is opaque.
    float v[4] = {1, 1, 1, 1};
    if (!readFloats(j, v, 4, 3)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

void bindPersistentCalls(const json& j, LoadContext& ctx, GameObject* holder,
                         std::function<void(Ref<Object>, std::function<void()>)> add) {
    if (j.is_array()) {
        for (const auto& entry : j) bindPersistentCalls(entry, ctx, holder, add);
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected a binding such as \"Type.Method\"");
        return;
    }
    std::string text = j.get<std::string>();
    std::string path;
    if (text.starts_with("@")) {
        const auto colon = text.find(':');
        if (colon == std::string::npos) {
            ctx.error("a binding with a path reads \"@Path:Type.Method\"");
            return;
        }
        // The path keeps its "@": "@Panel:Menu.Open" splits into "@Panel" and "Menu.Open".
        path = text.substr(0, colon);
        text = text.substr(colon + 1);
    }
    const auto dot = text.find('.');
    if (dot == std::string::npos) {
        ctx.error("a binding reads \"Type.Method\": " + text);
        return;
    }
    const std::string typeName = text.substr(0, dot), methodName = text.substr(dot + 1);
    // The context is captured by reference and must still exist when the deferred work runs; the
    // strings are copied, as the locals are gone by then.
    ctx.defer([&ctx, holder, path, typeName, methodName, add] {
        ctx.setCurrent(holder);
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        const MethodInfo* method = type ? type->method(methodName) : nullptr;
        if (!method) {
            ctx.error("no method " + typeName + "." + methodName);
            return;
        }
        Component* target = nullptr;
        if (!path.empty()) {
            if (GameObject* o = ctx.resolve(path, holder)) {
                for (auto& c : o->components()) {
                    // With several matching components on the object, the last one is bound.
                    if (type->isInstance(*c)) target = c.get();
                }
            }
        } else {
            target = ctx.findComponent(*type, holder);
        }
        if (!target) {
            ctx.error("no " + typeName + " to bind " + methodName + " to");
            return;
        }
        // The listener holds a Ref, not a pointer, so a call after the target's destruction does
        // nothing.
        add(Ref<Object>(target), [target = Ref<Component>(target), call = method->call] {
            if (Component* c = target.get()) call(*c);
        });
    });
}

} // namespace detail
} // namespace tromo::platform
