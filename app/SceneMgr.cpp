/*
 * Requests scene loads and records the scenes once the engine reports them as loaded. Push, Pop
 * and home all end in loadScene, while OnSceneLoaded fills the history or the list of additive
 * scenes. Pop takes the top entry off the history itself, before it loads the scene below.
 */
#include "app/SceneMgr.h"

#include "platform/engine/ManagerInstance.h"
#include <algorithm>

#include "data/Definitions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

Ref<SceneMgr> SceneMgr::instance;
std::function<bool()> SceneMgr::isSignedIn;

void SceneMgr::bind(TypeBuilder<SceneMgr>&) {}

void SceneMgr::Awake() {
    claimManagerInstance(instance, *this);
    Engine& engine = Engine::current();
    sceneLoadedSubscription_ =
        engine.sceneLoaded.subscribe([this](Scene& scene, LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
}

void SceneMgr::Push(const std::string& sceneName, LoadSceneMode mode) { loadScene(sceneName, mode); }

void SceneMgr::loadScene(const std::string& sceneName, LoadSceneMode mode) {
    Log::info("loadScene " + sceneName);
    // The previous handle is set aside, not released, because its scene stays in use until the new
    // one has loaded. OnSceneLoaded releases it after a single load.
    lastLoadedScenehandle = std::move(loadHandle);
    loadHandle = {};
    ContentCatalogue* content = services().content;
    if (!content) {
        Log::error("cannot load " + sceneName + ": no content catalogue");
        return;
    }
    loadHandle = content->loadScene(sceneName, mode);
}

void SceneMgr::OnSceneLoaded(Scene& scene, LoadSceneMode mode) {
    const std::string& name = scene.name();
    if (mode == LoadSceneMode::Additive) {
        AdditiveScenes.push_back(name);
        return;
    }
    // A single load replaces every open scene, so none is left on top for Pop or the back key to close.
    AdditiveScenes.clear();
    if (name == SCREENS::HOME || name == SCREENS::LOGIN) {
        history.clear();
        history.push_back(name);
    } else if (name.find("Load") == std::string::npos) {
        // A scene already in the history moves to the top instead of standing there twice: A, B, C
        // followed by B gives A, C, B. Names containing "Load" are not recorded, so Pop does not
        // return to them.
        std::erase(history, name);
        history.push_back(name);
    }
    Engine::current().setActiveScene(scene);
    if (lastLoadedScenehandle.isValid()) lastLoadedScenehandle.release();
}

void SceneMgr::Pop() {
    if (!AdditiveScenes.empty()) {
        const std::string name = AdditiveScenes.front();
        AdditiveScenes.erase(AdditiveScenes.begin());
        Engine& engine = Engine::current();
        if (Scene* scene = engine.getSceneByName(name)) engine.unloadScene(*scene);
        OnPopScreen.invoke(name);
        return;
    }
    if (history.empty()) {
        home();
        return;
    }
    // The last entry is the scene on show. With [Home, A] this leaves Home to be loaded again;
    // with [Home] nothing is left and home() decides.
    history.pop_back();
    if (history.empty()) {
        home();
        return;
    }
    // Copied, because a finished load edits `history` and the name is still needed for the event.
    const std::string top = history.back();
    loadScene(top, LoadSceneMode::Single);
    OnPopScreen.invoke(top);
}

void SceneMgr::home() {
    clearHistory();
    // While isSignedIn is not set, the user counts as signed out.
    const bool signedIn = isSignedIn && isSignedIn();
    loadScene(std::string(signedIn ? SCREENS::HOME : SCREENS::LOGIN), LoadSceneMode::Single);
}

void SceneMgr::PushARViewer(std::optional<Tile> tile) {
    OnPushARViewer.invoke(tile);
    loadScene(std::string(SCREENS::AR_VIEW), LoadSceneMode::Single);
}

void SceneMgr::PushTromoAnywhere(std::optional<Tile> tile) {
    OnPushTromoAnywhere.invoke(tile);
    loadScene(std::string(SCREENS::TROMO_ANYWHERE), LoadSceneMode::Single);
}

} // namespace tromo
