/*
 * Keeps named float and colour properties, and builds a material from JSON. The two maps are
 * independent, so one name can hold both a float and a colour. Reading an unset property gives 0
 * or black and does not add it, so HasProperty is what tells unset from zero.
 */
#include "platform/render/Material.h"

namespace tromo::platform {

bool Material::HasProperty(std::string_view property) const {
    return floats_.contains(property) || colors_.contains(property);
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    // The map compares string views directly, so a string is built only for a new property.
    auto it = floats_.find(property);
    if (it == floats_.end())
        floats_.emplace(std::string(property), value);
    else
        it->second = value;
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::black() : it->second;
}

void Material::SetColor(std::string_view property, Color value) {
    auto it = colors_.find(property);
    if (it == colors_.end())
        colors_.emplace(std::string(property), value);
    else
        it->second = value;
}

void FieldCodec<MaterialPtr>::read(const nlohmann::json& j, MaterialPtr& out, LoadContext& ctx) {
    if (!j.is_object()) {
        // `out` keeps its former value here.
        ctx.error("expected a material: { \"name\": ..., \"color\": ..., \"floats\": { ... } }");
        return;
    }
    // A new object for each read, so materials from the same data are not shared. Keys that are
    // absent leave the defaults, such as a white colour.
    auto material = std::make_shared<Material>();
    if (auto name = j.find("name"); name != j.end())
        FieldCodec<std::string>::read(*name, material->name, ctx);
    if (auto color = j.find("color"); color != j.end())
        FieldCodec<Color>::read(*color, material->color, ctx);
    if (auto floats = j.find("floats"); floats != j.end()) {
        // A section of the wrong kind is reported and skipped; the rest is still read.
        if (!floats->is_object())
            ctx.error("a material's \"floats\" must be an object");
        else
            for (auto& [property, value] : floats->items()) {
                float f = 0;
                FieldCodec<float>::read(value, f, ctx);
                material->SetFloat(property, f);
            }
    }
    if (auto colors = j.find("colors"); colors != j.end()) {
        if (!colors->is_object())
            ctx.error("a material's \"colors\" must be an object");
        else
            for (auto& [property, value] : colors->items()) {
                Color c;
                FieldCodec<Color>::read(value, c, ctx);
                material->SetColor(property, c);
            }
    }
    out = std::move(material);
}

} // namespace tromo::platform
