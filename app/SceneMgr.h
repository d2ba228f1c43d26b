#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/Tile.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Every scene change goes through here. Keeps the history of full-screen scenes (the bottom is "Home"
// or "Login") and the scenes opened on top of the current one.
class SceneMgr : public platform::Component {
    TROMO_COMPONENT(SceneMgr)
public:
    std::vector<std::string> history;
    std::vector<std::string> AdditiveScenes;
    platform::AssetHandle<platform::SceneInstance> loadHandle;
    platform::AssetHandle<platform::SceneInstance> lastLoadedScenehandle;
    platform::Event<const std::string&> OnPopScreen;
    // Raised before the AR view or the AR room opens, with the tile it opens with (none: the user picks).
    platform::Event<const std::optional<Tile>&> OnPushARViewer;
    platform::Event<const std::optional<Tile>&> OnPushTromoAnywhere;

    static platform::Ref<SceneMgr> instance;
    // Whether a user is signed in, which decides where home is. The account fills it when it wakes:
    // the shell sits below the account and cannot ask it.
    static std::function<bool()> isSignedIn;

    void Push(const std::string& sceneName, platform::LoadSceneMode mode);
    void Pop();
    void home();
    void clearHistory() { history.clear(); }
    void PushARViewer(std::optional<Tile> tile);
    void PushTromoAnywhere(std::optional<Tile> tile);

protected:
    void Awake() override;

private:
    void loadScene(const std::string& sceneName, platform::LoadSceneMode mode);
    void OnSceneLoaded(platform::Scene& scene, platform::LoadSceneMode mode);

    platform::Subscription sceneLoadedSubscription_;
};

} // namespace tromo
