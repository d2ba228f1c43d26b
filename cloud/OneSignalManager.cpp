#include "cloud/OneSignalManager.h"

#include "app/ManagerInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

Ref<OneSignalManager> OneSignalManager::Instance;

void OneSignalManager::bind(TypeBuilder<OneSignalManager>&) {}

void OneSignalManager::Awake() { claimManagerInstance(Instance, *this); }

void OneSignalManager::Init() {
    // FIXME: device registration arrives with the push service client.
    Log::info("push: no push service in this build");
}

} // namespace tromo
