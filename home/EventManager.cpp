#include "home/EventManager.h"

#include "platform/engine/ManagerInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

Ref<EventManager> EventManager::instance;

void EventManager::bind(TypeBuilder<EventManager>&) {}

void EventManager::Awake() { claimManagerInstance(instance, *this); }

void EventManager::getDataFromFireStore() {
    // FIXME: following the "Events" collection comes with the events and their home-screen pages.
    Log::info("events: not followed in this build");
}

} // namespace tromo
