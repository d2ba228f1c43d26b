#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/content/ContentEntry.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Result.h"

namespace tromo::platform {

// Content types the catalogue can load. Each decodes itself from the bytes of its entry's file:
// `static Result<T> fromContent(const ContentEntry&, std::string_view bytes)`, failing with why not.

struct TextAsset {
    std::string text;
    static Result<TextAsset> fromContent(const ContentEntry&, std::string_view bytes) {
        return TextAsset{std::string(bytes)};
    }
};

struct JsonAsset {
    nlohmann::json data;
    static Result<JsonAsset> fromContent(const ContentEntry& entry, std::string_view bytes);
};

struct PrefabAsset {
    Prefab prefab;
    static Result<PrefabAsset> fromContent(const ContentEntry& entry, std::string_view bytes);
};

// A loaded scene, as the result of a scene load.
struct SceneInstance {
    std::string name;
    int handle = 0;
};

} // namespace tromo::platform
