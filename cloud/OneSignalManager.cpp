/*
 * Starts the push client at most once and keeps it as long as this component lives. Awake has to
 * run before Init, because it fetches the application id that Init passes to the client.
 */
#include "cloud/OneSignalManager.h"

#include "app/BuildSettings.h"
#include "platform/engine/ManagerInstance.h"
#include "app/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/push/PushClient.h"

namespace tromo {

using namespace platform;

Ref<OneSignalManager> OneSignalManager::instance;

// Both are defined here because the unique_ptr member needs the complete PushClient, which the
// header only declares.
OneSignalManager::OneSignalManager() = default;
OneSignalManager::~OneSignalManager() = default;

void OneSignalManager::bind(TypeBuilder<OneSignalManager>&) {}

void OneSignalManager::Awake() {
    claimManagerInstance(instance, *this);
    APP_ID = BuildSettings::current().pushAppId;
}

void OneSignalManager::OnDestroy() {
    if (instance.get() == this)
        instance = nullptr;
}

void OneSignalManager::Init() {
    if (Utils::IsOffline())
        return;
    if (push_) {
        Log::warning("push: already started");
        return;
    }
    auto push = std::make_unique<PushClient>();
    PushOptions options;
    options.appId = APP_ID;
    options.endpoint = BuildSettings::current().pushEndpoint;
    // The client is stored only after it has started; on failure it is dropped, pushClient() stays
    // null and a later Init can try again.
    if (!push->initialize(std::move(options)))
        return;
    // Links in notifications open in the system browser, not inside the app.
    push->setLaunchURLsInApp(false);
    push->promptForPushNotifications();
    push_ = std::move(push);
}

} // namespace tromo
