#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tromo::platform {

class GameObject;
class Scene;

// An object template: the data of one object tree, as stored in content.
//
//   { "name": "Popup", "active": true,
//     "rect": { "anchor": "stretch", "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [0, 0] },
//     "components": [ { "type": "Canvas", "sortingOrder": 10 }, { "type": "MessagePopup", "titleText": "@Panel/Title" } ],
//     "children": [ ... ] }
//
// Objects with a "rect", or under an object with one, are UI objects laid out by a RectTransform.
struct Prefab {
    std::string key;
    nlohmann::json data;
};

// Builds a copy of the template under `parent`, or at the top level of the active scene, and wakes it
// up. Broken parts (unknown component types, bad field values, dangling references) are logged and
// left out; a template that is not an object gives no copy.
GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);

// Fills a new scene from scene data ({ "objects": [ ... ] }) without waking anything, for
// Engine::openScene, which wakes it. False (logged) when the data is not scene data.
bool buildScene(Scene& scene, const nlohmann::json& data, std::string_view source);

} // namespace tromo::platform
