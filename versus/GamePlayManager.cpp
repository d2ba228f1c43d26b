#include "versus/GamePlayManager.h"

#include "app/ManagerInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace tromo {

platform::Ref<GamePlayManager> GamePlayManager::instance;

void GamePlayManager::bind(platform::TypeBuilder<GamePlayManager>&) {}

void GamePlayManager::Awake() { claimManagerInstance(instance, *this); }

} // namespace tromo
