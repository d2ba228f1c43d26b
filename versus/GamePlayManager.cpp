#include "versus/GamePlayManager.h"

#include "app/LoadingPanel.h"
#include "app/SceneMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/ManagerInstance.h"

namespace tromo {

platform::Ref<GamePlayManager> GamePlayManager::instance;

void GamePlayManager::bind(platform::TypeBuilder<GamePlayManager>&) {}

void GamePlayManager::Awake() {
    claimManagerInstance(instance, *this);
    LoadingPanel::isARTutorialAvailable = [] {
        GamePlayManager* gamePlay = instance.get();
        return gamePlay && gamePlay->IsARTutorialAvailable();
    };
}

void GamePlayManager::Start() {
    SceneMgr* scenes = SceneMgr::instance.get();
    if (!scenes) return;
    arViewerTile_ = scenes->OnPushARViewer.subscribe([this](const std::optional<Tile>& tile) { SingleARTargetTile = tile; });
    roomTile_ = scenes->OnPushTromoAnywhere.subscribe([this](const std::optional<Tile>& tile) { AR_Room_Tile = tile; });
}

} // namespace tromo
