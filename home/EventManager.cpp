#include "home/EventManager.h"

#include "app/ManagerInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

Ref<EventManager> EventManager::instance;

void EventManager::bind(TypeBuilder<EventManager>&) {}

void EventManager::Awake() { claimManagerInstance(instance, *this); }

void EventManager::getDataFromFireStore() {
    // FIXME: the events listener arrives with the cloud database client.
    Log::info("events: no cloud database in this build");
}

} // namespace tromo
