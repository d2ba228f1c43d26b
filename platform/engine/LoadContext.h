#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {

class GameObject;
class Component;
struct TypeInfo;

// State of one instantiation of scene or prefab data: where references are resolved from, work to do
// once every object exists, and error reporting that names the file and the object.
class LoadContext {
public:
    // What is being instantiated: references resolve from a template's one root, or from a scene's
    // top-level objects by name.
    enum class Kind { Template, Scene };
    LoadContext(std::string source, std::vector<GameObject*> roots, Kind kind)
        : source_(std::move(source)), roots_(std::move(roots)), kind_(kind) {}

    void setCurrent(GameObject* object) { current_ = object; }
    GameObject* current() const { return current_; }
    void addRoot(GameObject* root) { roots_.push_back(root); }

    // "@" alone is the prefab's root; "@A/B" a path from it (for scenes, from a top-level object);
    // "@./A" a path from the object that holds the field.
    GameObject* resolve(std::string_view reference, GameObject* from) const;
    // The component of the named type that a binding without a path means: on the object itself or
    // its parents, else anywhere in what is being instantiated.
    Component* findComponent(const TypeInfo& type, GameObject* from) const;

    void defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }
    void runDeferred();

    void error(std::string_view message);
    void warning(std::string_view message);
    int errorCount() const { return errors_; }

private:
    std::string where() const;

    std::string source_;
    std::vector<GameObject*> roots_;
    Kind kind_;
    GameObject* current_ = nullptr;
    std::vector<std::function<void()>> deferred_;
    int errors_ = 0;
};

} // namespace tromo::platform
