#include "cloud/FirebaseAnalytics.h"

#include "app/ManagerInstance.h"
#include "app/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"

namespace tromo {

using namespace platform;

Ref<FirebaseAnalytics> FirebaseAnalytics::instance;

void FirebaseAnalytics::bind(TypeBuilder<FirebaseAnalytics>&) {}

void FirebaseAnalytics::Awake() { claimManagerInstance(instance, *this); }

namespace {
Routine checkServices(std::function<void()> callback) {
    // FIXME: the dependency check of the cloud database client comes with the cloud work; until then
    // the check finds nothing to start and reports back after a frame, as a finished check would.
    co_await nextFrame();
    callback();
}
} // namespace

void FirebaseAnalytics::Init(std::function<void()> callback) {
    if (Utils::IsOffline()) {
        callback();
        return;
    }
    StartRoutine(checkServices(std::move(callback)));
}

void FirebaseAnalytics::loadVersions() { Log::info("versions: no cloud database in this build"); }

} // namespace tromo
