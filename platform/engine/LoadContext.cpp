/*
 * Finds the objects and components that scene data refers to, and runs the work put off until they
 * exist. The codecs defer their lookups while objects are built; runDeferred then performs them,
 * and errors are counted and logged with the source and the current object's path.
 */
#include "platform/engine/LoadContext.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

GameObject* LoadContext::resolve(std::string_view reference, GameObject* from) const {
    if (reference.starts_with("@")) reference.remove_prefix(1);
    if (reference.starts_with("./")) return from ? from->Find(reference.substr(2)) : nullptr;
    if (reference == ".") return from;
    if (kind_ == Kind::Template) {
        if (roots_.empty()) return nullptr;
        return reference.empty() ? roots_.front() : roots_.front()->Find(reference);
    }
    const auto slash = reference.find('/');
    const std::string_view first = reference.substr(0, slash);
    // Top-level names may repeat: if the rest of the path fails under one root, the next root of
    // that name is tried.
    for (GameObject* root : roots_) {
        if (root->name() != first) continue;
        if (slash == std::string_view::npos) return root;
        if (GameObject* found = root->Find(reference.substr(slash + 1))) return found;
    }
    return nullptr;
}

Component* LoadContext::findComponent(const TypeInfo& type, GameObject* from) const {
    for (GameObject* o = from; o; o = o->parent()) {
        for (auto& c : o->components()) {
            if (type.isInstance(*c)) return c.get();
        }
    }
    // Nothing on the object or above it fits, so the search widens to all roots, inactive objects
    // included.
    for (GameObject* root : roots_) {
        for (Component* c : root->GetComponentsInChildren<Component>(true)) {
            if (type.isInstance(*c)) return c;
        }
    }
    return nullptr;
}

void LoadContext::runDeferred() {
    // The list is moved out first, so work that defers more work does not disturb this loop; the
    // additions wait for another runDeferred.
    auto work = std::move(deferred_);
    deferred_.clear();
    for (auto& w : work) w();
}

std::string LoadContext::where() const {
    return source_ + (current_ ? " (" + current_->path() + ")" : std::string());
}

void LoadContext::error(std::string_view message) {
    ++errors_;
    Log::error(where() + ": " + std::string(message));
}

void LoadContext::warning(std::string_view message) { Log::warning(where() + ": " + std::string(message)); }

} // namespace tromo::platform
