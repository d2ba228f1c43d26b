#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tromo::platform {

class GameObject;

enum class LoadSceneMode { Single, Additive };

// A loaded scene: a name and the top-level objects it owns.
class Scene {
public:
    Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    const std::vector<std::unique_ptr<GameObject>>& rootObjects() const { return roots_; }
    bool isUnloading() const { return unloading_; }

    GameObject& addRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> takeRoot(GameObject& object);
    // A top-level object, or a descendant when the path has several names ("Canvas/Panel").
    GameObject* Find(std::string_view path) const;

private:
    friend class Engine;
    std::string name_;
    int handle_;
    bool unloading_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

} // namespace tromo::platform
