#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/Math.h"
#include "platform/ui/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tromo::platform {

// The look of a surface: a colour, a main texture and named float and colour properties ("_Metallic",
// "_Glossiness", "_EmissionColor" ...) that the desktop renderer reads. Renderers hold materials by
// shared pointer; a copy made with the copy constructor has every property and is independent.
class Material {
public:
    std::string name;
    Color color = Color::white();
    std::shared_ptr<const Texture> mainTexture;

    bool HasProperty(std::string_view property) const;
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, Color value);

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

using MaterialPtr = std::shared_ptr<Material>;

// A material in template data: { "name": "Home", "color": "#1F2A44", "floats": { "_Metallic": 0.2 },
// "colors": { "_EmissionColor": "#000000" } }. Every instantiation reads a material of its own, so a
// figure may change its materials without touching any other figure.
template <> struct FieldCodec<MaterialPtr> {
    static void read(const nlohmann::json& j, MaterialPtr& out, LoadContext& ctx);
};

} // namespace tromo::platform
