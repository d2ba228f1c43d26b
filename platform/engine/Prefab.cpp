/*
 * Turns JSON object trees into game objects, for single templates and for whole scenes.
 * buildObject recurses through the data, creating an object, then its transform, components and
 * children, while the LoadContext collects messages and postponed work. That work runs once the
 * whole tree exists, before Instantiate wakes the copy; buildScene leaves waking to its caller. A
 * broken part is reported and skipped so that the rest can still be built.
 */
#include "platform/engine/Prefab.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"

namespace tromo::platform {
namespace {

using nlohmann::json;

// A named pair of anchors. Equal min and max pin the object to one point of the parent; where they
// differ on an axis, the object follows the parent's size on that axis.
struct AnchorPreset {
    const char* name;
    Vector2 min, max;
};
// Fractions of the parent's rectangle with y up, so (0, 0) is the lower-left corner and (1, 1) the
// upper-right.
constexpr AnchorPreset kAnchorPresets[] = {
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},  {"stretch", {0, 0}, {1, 1}},
    {"top", {0.5f, 1}, {0.5f, 1}},           {"bottom", {0.5f, 0}, {0.5f, 0}},
    {"left", {0, 0.5f}, {0, 0.5f}},          {"right", {1, 0.5f}, {1, 0.5f}},
    {"top-left", {0, 1}, {0, 1}},            {"top-right", {1, 1}, {1, 1}},
    {"bottom-left", {0, 0}, {0, 0}},         {"bottom-right", {1, 0}, {1, 0}},
    {"top-stretch", {0, 1}, {1, 1}},         {"bottom-stretch", {0, 0}, {1, 0}},
    {"middle-stretch", {0, 0.5f}, {1, 0.5f}}, {"left-stretch", {0, 0}, {0, 1}},
    {"right-stretch", {1, 0}, {1, 1}},       {"center-stretch", {0.5f, 0}, {0.5f, 1}},
};

// Applies the preset first and the explicit vectors after it, so the data can name a preset and
// then override parts of it. Absent keys leave the RectTransform's current values in place.
void readRect(const json& data, RectTransform& rect, LoadContext& ctx) {
    if (!data.is_object()) {
        ctx.error("\"rect\" must be an object");
        return;
    }
    if (auto it = data.find("anchor"); it != data.end()) {
        bool known = false;
        for (const auto& preset : kAnchorPresets) {
            if (it->is_string() && it->get_ref<const std::string&>() == preset.name) {
                rect.anchorMin = preset.min;
                rect.anchorMax = preset.max;
                known = true;
            }
        }
        if (!known) ctx.error("unknown anchor preset " + it->dump());
        // sizeDelta is added to the spread of the anchors, and its default of 100 by 100 would
        // make a full stretch overhang the parent by that much. The other presets keep the default
        // unless the data gives a size.
        if (known && it->get_ref<const std::string&>() == "stretch") rect.sizeDelta = {};
    }
    const std::pair<const char*, Vector2*> vectors[] = {{"anchorMin", &rect.anchorMin},
                                                        {"anchorMax", &rect.anchorMax},
                                                        {"pivot", &rect.pivot},
                                                        {"anchoredPosition", &rect.anchoredPosition},
                                                        {"sizeDelta", &rect.sizeDelta}};
    // Must come after the preset: "stretch" with a sizeDelta of [-20, 0] ends up 20 narrower than
    // its parent.
    for (auto [name, target] : vectors) {
        if (auto it = data.find(name); it != data.end()) FieldCodec<Vector2>::read(*it, *target, ctx);
    }
    if (auto it = data.find("scale"); it != data.end()) FieldCodec<Vector3>::read(*it, rect.localScale, ctx);
}

void readTransform(const json& data, Transform& transform, LoadContext& ctx) {
    if (!data.is_object()) {
        ctx.error("\"transform\" must be an object");
        return;
    }
    if (auto it = data.find("position"); it != data.end()) FieldCodec<Vector3>::read(*it, transform.localPosition, ctx);
    // The data holds Euler angles in degrees, converted here to the quaternion the transform
    // stores. Without the key the rotation is left alone rather than reset.
    if (auto it = data.find("rotation"); it != data.end()) {
        Vector3 euler;
        FieldCodec<Vector3>::read(*it, euler, ctx);
        transform.localRotation = Quaternion::Euler(euler);
    }
    if (auto it = data.find("scale"); it != data.end()) FieldCodec<Vector3>::read(*it, transform.localScale, ctx);
}

// Adds the component before reading its fields, so a bad field costs that field and not the
// component. An entry without a known type adds nothing, and the caller goes on with the next one.
void readComponent(const json& data, GameObject& object, LoadContext& ctx) {
    if (!data.is_object() || !data.contains("type") || !data["type"].is_string()) {
        ctx.error("a component needs a \"type\"");
        return;
    }
    const std::string& typeName = data["type"].get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::instance().find(typeName);
    if (!type) {
        ctx.error("unknown component type " + typeName);
        return;
    }
    Component& component = type->add(object);
    // nlohmann::json keeps object keys sorted, so fields are read in alphabetical order, not in
    // the order written. A field's reader must not count on another field having been set earlier.
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.key() == "type") continue;
        if (it.key() == "enabled") {
            if (it->is_boolean()) component.setEnabled(it->get<bool>());
            continue;
        }
        const FieldInfo* field = type->field(it.key());
        if (!field) {
            ctx.warning(typeName + " has no field " + it.key());
            continue;
        }
        field->read(component, *it, ctx);
    }
}

// Returns a detached tree owned by the caller, or null when the data is not a JSON object. The
// context's current object is this one while its parts are read, and the previous one is put back
// before returning.
std::unique_ptr<GameObject> buildObject(const json& data, bool parentIsRect, LoadContext& ctx) {
    if (!data.is_object()) {
        ctx.error("an object must be a JSON object");
        return nullptr;
    }
    // Inherited downwards: once an object has a "rect", its whole subtree gets a RectTransform
    // even where the data does not mention one. It also ensures that rectTransform() below has
    // something to return when "rect" is present.
    const bool isRect = parentIsRect || data.contains("rect");
    std::string name = "GameObject";
    if (auto it = data.find("name"); it != data.end() && it->is_string()) name = it->get<std::string>();
    auto object = std::make_unique<GameObject>(std::move(name), isRect ? TransformKind::Rect : TransformKind::Plain);
    GameObject* previous = ctx.current();
    ctx.setCurrent(object.get());
    if (auto it = data.find("active"); it != data.end() && it->is_boolean()) object->SetActive(it->get<bool>());
    if (auto it = data.find("rect"); it != data.end()) readRect(*it, *object->rectTransform(), ctx);
    if (auto it = data.find("transform"); it != data.end()) readTransform(*it, object->transform(), ctx);
    if (auto it = data.find("components"); it != data.end()) {
        if (!it->is_array())
            ctx.error("\"components\" must be a list");
        else
            for (const auto& c : *it) readComponent(c, *object, ctx);
    }
    if (auto it = data.find("children"); it != data.end()) {
        if (!it->is_array()) {
            ctx.error("\"children\" must be a list");
        } else {
            for (const auto& c : *it) {
                // A child that could not be built is left out, and its siblings are still added.
                if (auto child = buildObject(c, isRect, ctx)) object->addChild(std::move(child));
                ctx.setCurrent(object.get());
            }
        }
    }
    ctx.setCurrent(previous);
    return object;
}

} // namespace

// The order matters: build detached, run the postponed work, attach, then wake. Components
// therefore wake with their fields filled in and their place in the hierarchy settled.
GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
    Engine& engine = Engine::current();
    LoadContext ctx(prefab.key, {}, LoadContext::Kind::Template);
    Engine::TreeBuild build(engine);
    auto root = buildObject(prefab.data, parent && parent->rectTransform(), ctx);
    if (!root) {
        Log::error("cannot instantiate " + prefab.key + ": the template is not an object");
        return nullptr;
    }
    ctx.addRoot(root.get());
    // Waits for the full tree, so postponed work can reach objects that appear later in the
    // template.
    ctx.runDeferred();
    GameObject* placed = nullptr;
    if (parent) {
        placed = &parent->addChild(std::move(root));
    } else {
        // With neither a parent nor an active scene, a scene is created to own the object.
        Scene* scene = engine.activeScene();
        if (!scene) scene = &engine.createScene("Untitled");
        placed = &scene->addRoot(std::move(root));
    }
    // Waking runs component code, which may destroy the new object. The Ref then reads as null, so
    // callers can get null even from a good template.
    Ref<GameObject> result(placed);
    build.finish(*placed);
    return result.get();
}

// False means the outer shape of the data was wrong. A broken entry in "objects" is dropped, and
// the result is still true.
bool buildScene(Scene& scene, const nlohmann::json& data, std::string_view source) {
    if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array()) {
        Log::error(std::string(source) + ": scene data needs an \"objects\" list");
        return false;
    }
    Engine::TreeBuild build(Engine::current());
    LoadContext ctx(std::string(source), {}, LoadContext::Kind::Scene);
    for (const auto& objectData : data["objects"]) {
        // Ownership moves into the scene first; the context then records the address of the placed
        // object.
        if (auto root = buildObject(objectData, false, ctx)) ctx.addRoot(&scene.addRoot(std::move(root)));
    }
    // Runs after the loop so that postponed work can see the roots of the entire scene, whatever
    // their order.
    ctx.runDeferred();
    return true;
}

} // namespace tromo::platform
