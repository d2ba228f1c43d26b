#include "roster_api/RosterManager.h"

#include "app/ManagerInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

Ref<RosterManager> RosterManager::instance;

void RosterManager::bind(TypeBuilder<RosterManager>&) {}

void RosterManager::Awake() { claimManagerInstance(instance, *this); }

void RosterManager::Init() {
    // FIXME: demo tiles and hidden rosters arrive with the roster records.
}

void RosterManager::loadSprites(std::function<void()> callback) {
    // FIXME: pictures and master tiles arrive with the design catalogue.
    callback();
}

} // namespace tromo
