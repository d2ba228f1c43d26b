#include "versus/GamePlayManager.h"

#include "app/LoadingPanel.h"
#include "app/SceneMgr.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManagerInstance.h"
#include "platform/engine/Prefab.h"

namespace tromo {

using namespace platform;

Ref<GamePlayManager> GamePlayManager::instance;

void GamePlayManager::bind(TypeBuilder<GamePlayManager>& b) {
    b.TROMO_FIELD(ARTutorialManagerPrefab);
}

void GamePlayManager::Awake() {
    claimManagerInstance(instance, *this);
    mode = GAME_PLAY_MODE::ADVANCED;
    LoadingPanel::isARTutorialAvailable = [] {
        GamePlayManager* gamePlay = instance.get();
        return gamePlay && gamePlay->IsARTutorialAvailable();
    };
}

void GamePlayManager::Start() {
    SceneMgr* scenes = SceneMgr::instance.get();
    if (!scenes)
        return;
    arViewerTile_ = scenes->OnPushARViewer.subscribe(
        [this](const std::optional<Tile>& tile) { SingleARTargetTile = tile; });
    roomTile_ = scenes->OnPushTromoAnywhere.subscribe(
        [this](const std::optional<Tile>& tile) { AR_Room_Tile = tile; });
}

void GamePlayManager::InitARTutorialIfAvailable() {
    if (!Utils::ARTutorial() || Utils::ARLandscape() || IsARTutorialAvailable())
        return;
    if (ARTutorialManagerPrefab.is_null()) {
        Log::error("the AR tutorial has no template");
        return;
    }
    // Kept across the AR scenes, like the manager that holds it.
    GameObject* tutorialObject =
        Instantiate(Prefab{"ARTutorialManager", ARTutorialManagerPrefab}, &gameObject());
    AR_TutorialManager = tutorialObject;
}

ARTutorialControl* GamePlayManager::tutorial() const {
    GameObject* object = AR_TutorialManager.get();
    if (!object)
        return nullptr;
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
