#pragma once

#include "cloud/VersionInfo.h"
#include "platform/clouddb/CloudApp.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tromo {

// Start-up of the cloud services, the published version list and the version gate. Despite its name it
// sends no usage events.
class FirebaseAnalytics : public platform::Component {
    TROMO_COMPONENT(FirebaseAnalytics)
public:
    static platform::Ref<FirebaseAnalytics> instance;
    // The cloud services' default application object, once the dependency check has found them usable.
    // A weak handle: it reads as empty once the run that made the app has ended.
    static std::weak_ptr<platform::CloudApp> FirebaseAppInstance;

    // The published records kept for this platform, in query order.
    std::vector<VersionInfo> versions;
    // The kept record with the highest build number (the first of equals), or none.
    std::optional<VersionInfo> latestVersionInfo;
    // The load of the installed build's record while the gate waits for it.
    platform::AssetHandle<platform::JsonAsset> loadBuildConfigHandle;

    // Offline: calls back at once. Online: runs the dependency check on a worker thread, looks for its
    // result at the end of every frame, then calls back whatever the result.
    void Init(std::function<void()> finish);
    // Starts the one read of the collection "versions"; nobody waits for it. Offline: nothing.
    void loadVersions();
    // The version gate: calls back when the app may go on, which it does not while the update popup is
    // shown or when the installed build's record cannot be read.
    void checkVersion(std::function<void()> finishCallback);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Keeps the records for this platform and picks the latest.
    void setVersions(const std::vector<VersionInfo>& published);
    // What the worker thread reports; the mutex guards both members.
    struct CheckState {
        std::mutex mutex;
        std::condition_variable reported;
        bool finished = false;
        platform::DependencyStatus status = platform::DependencyStatus::UnavailableMissing;
    };
    platform::Routine waitForCheck(std::shared_ptr<CheckState> state, std::shared_ptr<platform::CloudApp> app,
                                   std::function<void()> finish);
    platform::Routine runVersionGate(std::function<void()> finishCallback);

    std::jthread checkThread_;
};

} // namespace tromo
