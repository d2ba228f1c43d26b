/*
 * Remembers the tiles that scenes are opened with and runs the life of the AR tutorial. Awake
 * claims the shared instance, and Start subscribes to the scene manager so that each pushed tile
 * is stored here. InitARTutorialIfAvailable builds the tutorial object at once or when its
 * template arrives, and from then on a set AR_TutorialManager is what marks a running tutorial.
 * State changes go through that object to its ARTutorialControl until DONE destroys it.
 */
#include "versus/GamePlayManager.h"

#include "app/BasePopup.h"
#include "app/LoadingPanel.h"
#include "app/SceneMgr.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManagerInstance.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

Ref<GamePlayManager> GamePlayManager::instance;

void GamePlayManager::bind(TypeBuilder<GamePlayManager>& b) {
    b.TROMO_FIELD(ARTutorialManagerPrefab);
}

void GamePlayManager::Awake() {
    claimManagerInstance(instance, *this);
    mode = GAME_PLAY_MODE::ADVANCED;
    // Captures nothing and looks the instance up on each call, so it answers false once the
    // manager is gone.
    LoadingPanel::isARTutorialAvailable = [] {
        GamePlayManager* gamePlay = instance.get();
        return gamePlay && gamePlay->IsARTutorialAvailable();
    };
}

void GamePlayManager::Start() {
    SceneMgr* scenes = SceneMgr::instance.get();
    if (!scenes)
        return;
    // Loaded once at start-up, so that the AR view's tutorial shows at once when it opens.
    BasePopup::preLoadPopup(ARTutorialManagerPrefab.key);
    // The optional is stored as it comes, so a push without a tile clears the one from an earlier
    // push.
    arViewerTile_ = scenes->OnPushARViewer.subscribe(
        [this](const std::optional<Tile>& tile) { SingleARTargetTile = tile; });
    roomTile_ = scenes->OnPushTromoAnywhere.subscribe(
        [this](const std::optional<Tile>& tile) { AR_Room_Tile = tile; });
}

AssetHandle<PrefabAsset> GamePlayManager::tutorialTemplate() const {
    ContentCatalogue* content = services().content;
    // An invalid handle covers a missing content service, an unset key and a key the catalogue
    // cannot find; callers test isValid() first.
    if (!content || !ARTutorialManagerPrefab.isSet() || !content->find(ARTutorialManagerPrefab.key))
        return {};
    return content->loadKept<PrefabAsset>(ARTutorialManagerPrefab.key);
}

void GamePlayManager::InitARTutorialIfAvailable() {
    if (!Utils::ARTutorial() || Utils::ARLandscape() || IsARTutorialAvailable())
        return;
    AssetHandle<PrefabAsset> handle = tutorialTemplate();
    if (!handle.isValid()) {
        Log::error("the AR tutorial has no template");
        return;
    }
    if (const PrefabAsset* loaded = handle.result()) {
        createTutorial(loaded->prefab);
        return;
    }
    // All conditions are tested again on arrival: if two calls wait for the same load, the first
    // callback creates the tutorial and the second finds it running and does nothing.
    handle.operation().then(
        [self = Ref<GamePlayManager>(this)](const Operation<std::shared_ptr<const PrefabAsset>>& op) {
            if (op.failed()) {
                Log::error("the AR tutorial's template cannot be loaded: " + op.error().describe());
                return;
            }
            // The wait may have outlived the manager, or the tutorial may have ended or started meanwhile.
            if (self && Utils::ARTutorial() && !Utils::ARLandscape() && !self->IsARTutorialAvailable())
                self->createTutorial(op.value()->prefab);
        });
}

void GamePlayManager::createTutorial(const Prefab& prefab) {
    // Kept across the AR scenes, like the manager that holds it.
    AR_TutorialManager = Instantiate(prefab, &gameObject());
}

ARTutorialControl* GamePlayManager::tutorial() const {
    GameObject* object = AR_TutorialManager.get();
    if (!object)
        return nullptr;
    // The cast accepts a component of any class that is an ARTutorialControl; the first one found
    // is used.
    for (const auto& component : object->components())
        if (auto* control = dynamic_cast<ARTutorialControl*>(component.get()))
            return control;
    return nullptr;
}

void GamePlayManager::SetTutorialStateIfPossible(ARTutorialState state) {
    GameObject* object = AR_TutorialManager.get();
    if (!object)
        return;
    if (state == ARTutorialState::DONE) {
        Engine::current().Destroy(object);
        // Cleared here so that IsARTutorialAvailable turns false within this call, whenever the
        // engine removes the object. The flag below keeps InitARTutorialIfAvailable from starting
        // the tutorial again.
        AR_TutorialManager = nullptr;
        Utils::setARTutorial(false);
        return;
    }
    if (ARTutorialControl* control = tutorial())
        control->State(state);
}

bool GamePlayManager::isARTutorialState(ARTutorialState state) const {
    const ARTutorialControl* control = tutorial();
    return control && control->State() == state;
}

} // namespace tromo
