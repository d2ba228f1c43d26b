#include "versus/GamePlayManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace tromo {

platform::Ref<GamePlayManager> GamePlayManager::instance;

void GamePlayManager::bind(platform::TypeBuilder<GamePlayManager>&) {}

void GamePlayManager::Awake() {
    instance = this;
    platform::Engine::current().DontDestroyOnLoad(gameObject());
}

void GamePlayManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

} // namespace tromo
