#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/content/ContentEntry.h"
#include "platform/engine/Prefab.h"

namespace tromo::platform {

// Content types the catalogue can load. Each decodes itself from the bytes of its entry's file:
// `static std::optional<T> fromContent(const ContentEntry&, std::string_view bytes, std::string& error)`.

struct TextAsset {
    std::string text;
    static std::optional<TextAsset> fromContent(const ContentEntry&, std::string_view bytes, std::string&) {
        return TextAsset{std::string(bytes)};
    }
};

struct JsonAsset {
    nlohmann::json data;
    static std::optional<JsonAsset> fromContent(const ContentEntry& entry, std::string_view bytes, std::string& error);
};

struct PrefabAsset {
    Prefab prefab;
    static std::optional<PrefabAsset> fromContent(const ContentEntry& entry, std::string_view bytes, std::string& error);
};

// A loaded scene, as the result of a scene load.
struct SceneInstance {
    std::string name;
    int handle = 0;
};

} // namespace tromo::platform
