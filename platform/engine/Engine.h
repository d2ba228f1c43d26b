#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

namespace tromo::platform {

// The stages of a frame that systems outside the object model (loads, tweens, rendering) hook into.
enum class FramePhase { Completions, Tweens, EndOfFrame, Render };

// The running engine: scenes, objects and the frame loop. One exists at a time; app code reaches it
// through Engine::current(). Each frame runs: input, completions of loads and replies, Start, Update,
// routines that are due, LateUpdate, tweens, end-of-frame routines, destruction, render.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Destroys every object and routine at once, without their hooks; the engine ticks on empty. The owner
    // of the platform services calls it before it lets them go, since objects may still hold them.
    void shutdown();

    static Engine& current();
    static Engine* find();

    void tick(float deltaTime);
    const FrameClock& clock() const { return clock_; }
    FrameClock& clock() { return clock_; }
    Input& input() { return input_; }
    ScreenState& screen() { return screen_; }
    RoutineScheduler& routines() { return routines_; }
    Subscription onPhase(FramePhase phase, std::function<void()> work);

    // Scenes.
    Scene& createScene(std::string name);
    Scene* activeScene() const { return activeScene_; }
    bool setActiveScene(Scene& scene);
    Scene* getSceneByName(std::string_view name) const;
    std::vector<Scene*> loadedScenes() const; // the persistent scene not included
    Scene& persistentScene() { return *persistent_; }
    // Opens a scene. A single-mode load first destroys every open scene (persistent objects stay) and
    // makes the new one active. The scene is filled from its data ({ "objects": [ ... ] }; broken parts
    // are logged and left out) or left empty; then its objects wake together and sceneLoaded is raised.
    Scene& openScene(std::string name, LoadSceneMode mode);
    Scene& openScene(std::string name, LoadSceneMode mode, const nlohmann::json& data, std::string_view source);
    // Destroys the scene's objects at the end of this frame and then forgets the scene.
    void unloadScene(Scene& scene);
    void DontDestroyOnLoad(GameObject& object);
    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<const std::string&> sceneUnloaded;

    // Lifetimes.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);

    // Queries over live components, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (Component* c : live_) {
            if (!c || (!includeInactive && !c->isActiveAndEnabled())) continue;
            if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        }
        return found;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : live_) {
            if (!c || (!includeInactive && !c->isActiveAndEnabled())) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    // An active object by name, or by path from a top-level object ("Canvas/Panel").
    GameObject* Find(std::string_view nameOrPath) const;

    void setApplicationPaused(bool paused);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Builds an object tree that wakes as a whole: components added while it lives get no Awake or
    // OnEnable until finish() wakes the finished tree (or, for a scene, until the scene opens).
    class TreeBuild {
    public:
        explicit TreeBuild(Engine& engine) : engine_(engine) { ++engine_.awakeDeferral_; }
        ~TreeBuild() {
            if (!finished_) --engine_.awakeDeferral_;
        }
        TreeBuild(const TreeBuild&) = delete;
        TreeBuild& operator=(const TreeBuild&) = delete;
        void finish(GameObject& root) {
            finished_ = true;
            --engine_.awakeDeferral_;
            engine_.awakenTree(root);
        }

    private:
        Engine& engine_;
        bool finished_ = false;
    };

private:
    friend class GameObject;
    friend class Component;

    // The object model: components join the live list when added and wake when their object is active.
    void registerComponent(Component& component);
    void unregisterComponent(Component& component);
    void activate(Component& component);
    void deactivate(Component& component);
    void awakenTree(GameObject& root);
    bool awakeDeferred() const { return awakeDeferral_ > 0; }
    // Destroys every scene but the persistent one, now: the first half of a single-mode load.
    void unloadAllScenes();
    // Wakes a scene whose objects have been built and announces it.
    void finishSceneLoad(Scene& scene, LoadSceneMode mode);

    void runPhase(FramePhase phase);
    void runStarts();
    void processDestroyQueue();
    void destroyNow(GameObject& object);
    void runDestroyHooks(GameObject& object);
    void removeScene(Scene& scene);
    void compactLive();

    FrameClock clock_;
    Input input_;
    ScreenState screen_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    int nextSceneHandle_ = 1;

    std::vector<Component*> live_;
    bool liveHasGaps_ = false;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<Scene*> unloadingScenes_;
    int awakeDeferral_ = 0;
    bool quitRequested_ = false;
    bool tearingDown_ = false;

    struct PhaseHooks {
        Event<> event;
    };
    PhaseHooks phases_[4];
};

} // namespace tromo::platform
