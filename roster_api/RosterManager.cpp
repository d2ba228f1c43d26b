#include "roster_api/RosterManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

Ref<RosterManager> RosterManager::instance;

void RosterManager::bind(TypeBuilder<RosterManager>&) {}

void RosterManager::Awake() {
    instance = this;
    Engine::current().DontDestroyOnLoad(gameObject());
}

void RosterManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void RosterManager::Init() {
    // FIXME: demo tiles and hidden rosters arrive with the roster records.
}

void RosterManager::loadSprites(std::function<void()> callback) {
    // FIXME: pictures and master tiles arrive with the design catalogue.
    callback();
}

} // namespace tromo
