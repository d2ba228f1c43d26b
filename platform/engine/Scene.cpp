/*
 * Keeps a scene's list of top-level objects: it takes objects in, hands them back out and finds
 * them by path. Ownership moves with the unique_ptr, and the object's scene link is updated along
 * with it.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace tromo::platform {

// Defined here because destroying roots_ needs the complete GameObject type, which the header only
// forward-declares.
Scene::~Scene() = default;

GameObject& Scene::addRoot(std::unique_ptr<GameObject> object) {
    GameObject& ref = *object;
    ref.parent_ = nullptr;
    ref.scene_ = this;
    roots_.push_back(std::move(object));
    // Runs last, once the object is linked and owned by the scene.
    ref.refreshActive();
    return ref;
}

std::unique_ptr<GameObject> Scene::takeRoot(GameObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &object; });
    if (it == roots_.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the object.
    auto taken = std::move(*it);
    roots_.erase(it);
    taken->scene_ = nullptr;
    return taken;
}

GameObject* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& root : roots_) {
        if (root->name() != first) continue;
        if (slash == std::string_view::npos) return root.get();
        // When roots share a name, a failed search below one goes on to the next.
        if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

} // namespace tromo::platform
