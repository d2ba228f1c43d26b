/*
 * Runs the frame loop and owns the scenes, and through them the life of objects and components.
 * Components sit in one live list that tick() walks by index; activate() and deactivate() pair
 * their hooks, and Start waits in a queue for the next frame's runStarts(). Destroy and
 * unloadScene just mark and queue, and processDestroyQueue() does the work late in the frame,
 * while DestroyImmediate and a single-mode load act on the spot. Because hooks can change almost
 * any list here, loops go by index, over a moved-out copy or through Refs that are checked again.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"

namespace tromo::platform {
namespace {
// Cleared after shutdown() has run, so that destructors called from there can still find the
// engine and leave its live list.
Engine* currentEngine = nullptr;
}

Engine::Engine() {
    assert(currentEngine == nullptr && "one engine at a time");
    currentEngine = this;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", 0);
}

Engine::~Engine() {
    shutdown();
    currentEngine = nullptr;
}

void Engine::shutdown() {
    // From here on activate() returns early, so no Awake or OnEnable can run.
    tearingDown_ = true;
    routines_.clear();
    // Objects go without their hooks: nothing may start new work while the engine goes away. An empty
    // scene takes the kept objects' place, so that lookups still answer (with nothing) afterwards.
    scenes_.clear();
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", 0);
}

Engine& Engine::current() {
    assert(currentEngine && "no engine is running");
    return *currentEngine;
}

Engine* Engine::find() { return currentEngine; }

Subscription Engine::onPhase(FramePhase phase, std::function<void()> work) {
    return phases_[static_cast<int>(phase)].event.subscribe([work = std::move(work)] { work(); });
}

void Engine::runPhase(FramePhase phase) { phases_[static_cast<int>(phase)].event.invoke(); }

void Engine::tick(float deltaTime) {
    // With timeScale 0.5, a deltaTime of 0.02 moves unscaledTime by 0.02 but time by 0.01. The
    // scheduler gets the new clock before any hook runs, so that routines started during this
    // frame are measured from it.
    clock_.frameCount += 1;
    clock_.unscaledDeltaTime = deltaTime;
    clock_.deltaTime = deltaTime * clock_.timeScale;
    clock_.unscaledTime += deltaTime;
    clock_.time += clock_.deltaTime;
    routines_.setClock(clock_.frameCount, clock_.time);

    input_.beginFrame();
    runPhase(FramePhase::Completions);
    runStarts();
    // The count is fixed before the loop, so a component added by an Update is not visited in this
    // pass. Going by index matters, since adding one may reallocate the list. One destroyed
    // meanwhile leaves a null in its slot, hence the check.
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
    }
    routines_.runDue(clock_.frameCount, clock_.time);
    const std::size_t lateCount = live_.size();
    for (std::size_t i = 0; i < lateCount; ++i) {
        Component* c = live_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
    runPhase(FramePhase::Tweens);
    routines_.runEndOfFrame(clock_.frameCount);
    runPhase(FramePhase::EndOfFrame);
    // Destruction comes after the last end-of-frame work and before the render phase, so what was
    // queued during the frame is gone before drawing. Compacting follows it to close the gaps it
    // leaves, at a point where no loop over the live list is running.
    processDestroyQueue();
    compactLive();
    runPhase(FramePhase::Render);
}

void Engine::runStarts() {
    // The queue is moved out first because a Start may activate further components; those join the
    // new queue and start next frame. A component that is inactive now goes back to wait. One
    // enabled twice before its Start is queued twice, and the started_ check skips the second
    // entry.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& ref : pending) {
        Component* c = ref.get();
        if (!c || c->started_) continue;
        if (c->isActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        } else {
            pendingStart_.push_back(ref);
        }
    }
}

void Engine::registerComponent(Component& component) {
    component.liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(&component);
}

void Engine::unregisterComponent(Component& component) {
    if (component.liveIndex_ < 0) return;
    // The slot is emptied rather than erased, so that the indices of later components stay right
    // and a running loop over the list is not disturbed.
    live_[static_cast<std::size_t>(component.liveIndex_)] = nullptr;
    component.liveIndex_ = -1;
    liveHasGaps_ = true;
}

void Engine::compactLive() {
    if (!liveHasGaps_) return;
    std::erase(live_, nullptr);
    // Closing gaps shifts positions: [a, null, b] becomes [a, b], and b's index must go from 2 to
    // 1 or its later removal would clear the wrong slot.
    for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->liveIndex_ = static_cast<int>(i);
    liveHasGaps_ = false;
}

void Engine::activate(Component& c) {
    if (tearingDown_ || c.destroyRequested_) return;
    if (!c.awoken_) {
        // Set before the hook, so that an activation caused from inside Awake does not call Awake
        // again.
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have deactivated the object or disabled the component.
    if (c.enabled_ && !c.enableNotified_ && c.gameObject_->activeInHierarchy()) {
        c.enableNotified_ = true;
        c.OnEnable();
        if (!c.started_) pendingStart_.push_back(&c);
    }
}

void Engine::deactivate(Component& c) {
    // OnDisable runs just for a component that had its OnEnable, which keeps the two paired.
    // Routines are stopped in either case.
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        c.OnDisable();
    }
    routines_.stopAll(&c);
}

void Engine::awakenTree(GameObject& root) {
    if (!root.activeInHierarchy()) return;
    // Tells after each activation whether a hook has destroyed the object; without it the loop
    // would read freed memory. The size is read anew each time, so components that hooks add are
    // visited too, and activate() does nothing for those already awake and enabled.
    Ref<GameObject> self(&root);
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        activate(*root.components_[i]);
        if (!self) return;
    }
    // A hook may move children elsewhere (DontDestroyOnLoad) or destroy them.
    std::vector<Ref<GameObject>> children;
    for (auto& child : root.children_) children.emplace_back(child.get());
    for (auto& child : children) {
        if (child && !child->destroyRequested_) awakenTree(*child);
    }
}

Scene& Engine::createScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(std::move(name), nextSceneHandle_++));
    Scene& scene = *scenes_.back();
    // With no active scene, the new one takes the role before its objects wake, even in an
    // additive load.
    if (!activeScene_) activeScene_ = &scene;
    return scene;
}

bool Engine::setActiveScene(Scene& scene) {
    if (scene.unloading_) return false;
    for (auto& s : scenes_) {
        if (s.get() == &scene) {
            activeScene_ = &scene;
            return true;
        }
    }
    return false;
}

Scene* Engine::getSceneByName(std::string_view name) const {
    for (auto& s : scenes_) {
        if (s->name() == name && !s->unloading_) return s.get();
    }
    return nullptr;
}

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> result;
    for (auto& s : scenes_) {
        if (!s->unloading_) result.push_back(s.get());
    }
    return result;
}

void Engine::finishSceneLoad(Scene& scene, LoadSceneMode mode) {
    // Refs are collected first because a waking object may move itself to the persistent scene or
    // be destroyed, which changes the scene's own list of roots.
    std::vector<Ref<GameObject>> roots;
    for (auto& root : scene.roots_) roots.emplace_back(root.get());
    for (auto& root : roots) {
        if (root) awakenTree(*root);
    }
    if (mode == LoadSceneMode::Single) activeScene_ = &scene;
    sceneLoaded.invoke(scene, mode);
}

Scene& Engine::openScene(std::string name, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) unloadAllScenes();
    Scene& scene = createScene(std::move(name));
    finishSceneLoad(scene, mode);
    return scene;
}

Scene& Engine::openScene(std::string name, LoadSceneMode mode, const nlohmann::json& data, std::string_view source) {
    if (mode == LoadSceneMode::Single) unloadAllScenes();
    Scene& scene = createScene(std::move(name));
    if (!buildScene(scene, data, source)) Log::error("scene " + scene.name() + " is empty: its data is broken");
    finishSceneLoad(scene, mode);
    return scene;
}

void Engine::unloadAllScenes() {
    // A separate list, since removeScene erases from scenes_ during the loop. Scenes already
    // marked by unloadScene are not in it; they stay queued for the end of the frame.
    auto scenes = loadedScenes();
    for (Scene* scene : scenes) {
        scene->unloading_ = true;
        for (auto& root : scene->roots_) runDestroyHooks(*root);
        // Copied because removeScene frees the scene, and listeners are told the name afterwards.
        const std::string name = scene->name();
        removeScene(*scene);
        sceneUnloaded.invoke(name);
    }
}

void Engine::unloadScene(Scene& scene) {
    if (scene.unloading_) return;
    scene.unloading_ = true;
    unloadingScenes_.push_back(&scene);
    if (activeScene_ == &scene) {
        activeScene_ = nullptr;
        for (auto& s : scenes_) {
            // Without a break the last match wins: with A, B and C loaded and A unloading, C
            // becomes active.
            if (!s->unloading_) activeScene_ = s.get();
        }
    }
}

void Engine::removeScene(Scene& scene) {
    if (activeScene_ == &scene) activeScene_ = nullptr;
    std::erase_if(unloadingScenes_, [&](Scene* s) { return s == &scene; });
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    // The scene leaves the list before its objects are freed, so lookups made from their
    // destructors no longer reach it.
    auto owned = std::move(*it);
    scenes_.erase(it);
    owned.reset();
    if (!activeScene_) {
        for (auto& s : scenes_) {
            if (!s->unloading_) activeScene_ = s.get();
        }
    }
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject* top = &object;
    // Scenes hand over roots, so a child is detached first and moves with its own subtree; its
    // former parent stays behind.
    if (top->parent_) top->setParent(nullptr);
    Scene* from = top->scene();
    if (from == persistent_.get() || !from) return;
    auto owned = from->takeRoot(*top);
    if (owned) persistent_->addRoot(std::move(owned));
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyRequested_) return;
    // The mark makes a second request do nothing. The object itself stays alive until the queue is
    // processed.
    object->destroyRequested_ = true;
    destroyObjects_.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyRequested_) return;
    if (dynamic_cast<Transform*>(component) == &component->gameObject().transform()) {
        Log::warning("a Transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    component->destroyRequested_ = true;
    destroyComponents_.push_back(component);
}

void Engine::DestroyImmediate(GameObject* object) {
    if (!object) return;
    destroyNow(*object);
}

void Engine::runDestroyHooks(GameObject& object) {
    // Marked before any hook runs, so that a Destroy call from a hook does not queue it again. A
    // parent's components get their hooks before its children's do.
    object.destroyRequested_ = true;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        deactivate(c);
        c.destroyRequested_ = true;
        if (c.awoken_) c.OnDestroy();
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) runDestroyHooks(*object.children_[i]);
}

void Engine::destroyNow(GameObject& object) {
    Ref<GameObject> ref(&object);
    runDestroyHooks(object);
    if (!ref) return; // a hook already took it down
    GameObject* target = ref.get();
    if (target->parent_) {
        auto& list = target->parent_->children_;
        // The parent's list owns the object, so erasing the entry frees it; a root is freed when
        // the pointer taken from its scene goes out of scope.
        std::erase_if(list, [&](auto& c) { return c.get() == target; });
    } else if (Scene* scene = target->scene_) {
        auto owned = scene->takeRoot(*target);
    }
}

void Engine::processDestroyQueue() {
    // Hooks may request more destruction, so passes repeat until all three queues are empty. Each
    // pass moves a queue out before working on it, and new requests land in the fresh one.
    while (!destroyObjects_.empty() || !destroyComponents_.empty() || !unloadingScenes_.empty()) {
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            deactivate(*c);
            if (c->awoken_) c->OnDestroy();
            // OnDestroy may already have brought the component down.
            if (!ref) continue;
            auto& list = c->gameObject_->components_;
            std::erase_if(list, [&](auto& owned) { return owned.get() == c; });
        }
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objects) {
            if (GameObject* o = ref.get()) destroyNow(*o);
        }
        auto scenes = std::move(unloadingScenes_);
        unloadingScenes_.clear();
        for (Scene* scene : scenes) {
            for (std::size_t i = 0; i < scene->roots_.size(); ++i) runDestroyHooks(*scene->roots_[i]);
            const std::string name = scene->name();
            removeScene(*scene);
            sceneUnloaded.invoke(name);
        }
    }
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    auto search = [&](const Scene& scene) -> GameObject* {
        if (nameOrPath.find('/') != std::string_view::npos) {
            GameObject* found = scene.Find(nameOrPath);
            return found && found->activeInHierarchy() ? found : nullptr;
        }
        std::vector<const GameObject*> stack;
        // Pushed in reverse so that the stack yields hierarchy order: roots A and B go in as B, A,
        // and A with its subtree is searched before B. An inactive object hides its whole subtree.
        for (auto it = scene.rootObjects().rbegin(); it != scene.rootObjects().rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) continue;
            if (o->name() == nameOrPath) return const_cast<GameObject*>(o);
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
        }
        return nullptr;
    };
    for (auto& s : scenes_) {
        if (!s->unloading_) {
            if (GameObject* found = search(*s)) return found;
        }
    }
    // Kept objects are searched last, so a match in a loaded scene wins.
    return search(*persistent_);
}

void Engine::setApplicationPaused(bool paused) {
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Disabled and inactive components are told too, provided they have been awoken.
        if (Component* c = live_[i]; c && c->awoken_) c->OnApplicationPause(paused);
    }
}

} // namespace tromo::platform
