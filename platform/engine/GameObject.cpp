/*
 * Keeps the tree of scene objects: who owns whom, and which objects are active. Each object is
 * owned by its parent's child list or by a scene's root list, and moving it hands over that
 * unique_ptr. activeInHierarchy_ caches the object's own flag combined with its parent's state;
 * refreshActive brings it up to date after a change and passes it down, calling the engine's
 * activate and deactivate for the components on the way.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Scene.h"

namespace tromo::platform {

GameObject::GameObject(std::string name, TransformKind kind) : name_(std::move(name)) {
    std::unique_ptr<Transform> transform;
    if (kind == TransformKind::Rect)
        transform = std::make_unique<RectTransform>();
    else
        transform = std::make_unique<Transform>();
    // The raw pointer is taken before attach moves the ownership away. The object is still
    // inactive here, so attach at most registers the transform and does not activate it.
    transform_ = transform.get();
    attach(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, then components, so that nothing outlives what it is attached to.
    children_.clear();
    components_.clear();
}

GameObject& GameObject::Create(std::string name, GameObject* parent, TransformKind kind) {
    auto object = std::make_unique<GameObject>(std::move(name), kind);
    if (parent) return parent->addChild(std::move(object));
    Engine& engine = Engine::current();
    Scene* scene = engine.activeScene();
    if (!scene) scene = &engine.createScene("Untitled");
    return scene->addRoot(std::move(object));
}

RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(transform_); }

Scene* GameObject::scene() const {
    const GameObject* top = this;
    while (top->parent_) top = top->parent_;
    return top->scene_;
}

int GameObject::siblingIndex() const {
    // Without a parent or a scene the object's own children are searched; it is not among them, so
    // the result is -1.
    const auto& list = parent_ ? parent_->children_ : (scene() ? scene()->rootObjects() : children_);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

void GameObject::SetAsLastSibling() {
    if (!parent_) return;
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; });
    if (it == list.end()) return;
    // Taking the pointer out first means that erase destroys an empty slot, not this object.
    auto self = std::move(*it);
    list.erase(it);
    list.push_back(std::move(self));
}

GameObject& GameObject::addChild(std::unique_ptr<GameObject> child) {
    GameObject& ref = *child;
    ref.parent_ = this;
    // Only top-level objects carry a scene; scene() finds it by climbing, so a child must not keep
    // one of its own.
    ref.scene_ = nullptr;
    children_.push_back(std::move(child));
    ref.refreshActive();
    return ref;
}

void GameObject::setParent(GameObject* newParent) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == this) return; // would make a cycle
    }
    std::unique_ptr<GameObject> self;
    // Looked up while the links still stand: once detached, the object can no longer reach its
    // scene.
    Scene* homeScene = scene();
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; });
        self = std::move(*it);
        list.erase(it);
    } else if (scene_) {
        self = scene_->takeRoot(*this);
    }
    if (!self) return;
    parent_ = nullptr;
    if (newParent)
        newParent->addChild(std::move(self));
    else if (homeScene)
        homeScene->addRoot(std::move(self));
}

// Walks one name per round: "Panel/Title" looks for a child "Panel", then for "Title" below it. An
// empty path gives this object. The first child with a matching name is taken for good, so a
// same-named sibling further on is not tried if the rest of the path fails.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (auto& child : current->children_) {
            if (child->name_ == name) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.gameObject_ = this;
    components_.push_back(std::move(component));
    Engine* engine = Engine::find();
    if (!engine) return;
    engine->registerComponent(ref);
    if (activeInHierarchy_ && !engine->awakeDeferred()) engine->activate(ref);
}

// A top-level object counts as having an active parent once it belongs to a scene, so a tree under
// construction stays inactive.
bool GameObject::parentActive() const {
    if (parent_) return parent_->activeInHierarchy_;
    return scene_ != nullptr;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    const bool now = activeSelf_ && parentActive();
    // Children depend on this flag alone, not on activeSelf_, so if it did not change, the subtree
    // needs no visit.
    if (now == activeInHierarchy_) return;
    // Set before the hooks run, so that they and anything they add already see the new state.
    activeInHierarchy_ = now;
    Engine* engine = Engine::find();
    const bool hooks = engine && !engine->awakeDeferred();
    if (hooks) {
        // Index loops: a hook may add components or children.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            if (now)
                engine->activate(*components_[i]);
            else
                engine->deactivate(*components_[i]);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive();
}

} // namespace tromo::platform
