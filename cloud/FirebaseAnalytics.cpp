#include "cloud/FirebaseAnalytics.h"

#include "platform/engine/ManagerInstance.h"
#include "app/Utils.h"
#include "cloud/AppUpdatePopup.h"
#include "data/PreferenceAccessors.h"
#include "platform/clouddb/CloudDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace tromo {

using namespace platform;

namespace {
constexpr const char* kVersionsCollection = "versions";
constexpr std::chrono::milliseconds kCheckPatience{33};
constexpr const char* kBuildConfigKey = "BuildConfig";
constexpr const char* kNoBuildRecord =
    "Build scriptable object not found in resources directory! Check build log for errors!";
} // namespace

Ref<FirebaseAnalytics> FirebaseAnalytics::instance;
std::weak_ptr<CloudApp> FirebaseAnalytics::FirebaseAppInstance;

void FirebaseAnalytics::bind(TypeBuilder<FirebaseAnalytics>&) {}

void FirebaseAnalytics::Awake() {
    claimManagerInstance(instance, *this);
}

void FirebaseAnalytics::OnDestroy() {
    if (instance.get() == this)
        instance = nullptr;
}

void FirebaseAnalytics::Init(std::function<void()> finish) {
    if (Utils::IsOffline()) {
        if (finish)
            finish();
        return;
    }
    // The worker thread only writes the shared state; the main thread reads it at the end of each frame
    // and does everything else itself, the log included (log sinks are not made for other threads).
    auto state = std::make_shared<CheckState>();
    auto app = CloudApp::defaultInstance();
    checkThread_ = CloudApp::checkDependenciesAsync([state](DependencyStatus status) {
        {
            std::lock_guard lock(state->mutex);
            state->status = status;
            state->finished = true;
        }
        state->reported.notify_all();
    });
    StartRoutine(waitForCheck(std::move(state), std::move(app), std::move(finish)));
}

Routine FirebaseAnalytics::waitForCheck(std::shared_ptr<CheckState> state, std::shared_ptr<CloudApp> app,
                                        std::function<void()> finish) {
    DependencyStatus status = DependencyStatus::UnavailableMissing;
    for (bool finished = false; !finished;) {
        co_await endOfFrame();
        std::unique_lock lock(state->mutex);
        if (Engine::current().clock().realTime) {
            // A window's frames go on at their own pace; the report is seen at the end of the frame in
            // which it came.
            finished = state->finished;
        } else {
            // NOTE: On a virtual clock each look waits up to one 30 Hz frame for the report. The check
            // takes a moment, so the wait is normally nothing; it keeps a headless clock, whose frames take
            // microseconds, from running far ahead of a worker thread that has not been scheduled yet.
            finished = state->reported.wait_for(lock, kCheckPatience, [&] { return state->finished; });
        }
        status = state->status;
    }
    if (status == DependencyStatus::Available && app) {
        FirebaseAppInstance = app;
        Log::info("cloud services ready");
    } else {
        Log::error("Could not resolve all cloud service dependencies: " +
                   std::string(dependencyStatusName(status)));
    }
    if (finish)
        finish();
}

void FirebaseAnalytics::loadVersions() {
    if (Utils::IsOffline())
        return;
    CloudDatabase* database = CloudDatabase::defaultInstance();
    if (!database) {
        Log::warning("versions: no cloud database");
        return;
    }
    database->getCollection(kVersionsCollection)
        .then([self = Ref<FirebaseAnalytics>(this)](const Operation<CloudSnapshot>& op) {
            if (!self)
                return;
            if (!op.succeeded()) {
                Log::warning("versions: " + op.error().describe());
                return;
            }
            std::vector<VersionInfo> published;
            published.reserve(op.value().documents.size());
            for (const auto& document : op.value().documents)
                published.push_back(VersionInfo::fromDocument(document));
            self->setVersions(published);
        });
}

void FirebaseAnalytics::setVersions(const std::vector<VersionInfo>& published) {
    versions.clear();
    latestVersionInfo.reset();
    for (const auto& record : published) {
        if (record.isForThisPlatform())
            versions.push_back(record);
    }
    const VersionInfo* latest = nullptr;
    int latestNumber = 0;
    for (const auto& record : versions) {
        const auto number = record.buildNumber();
        if (!number) {
            // One unreadable number spoils the whole ordering: no latest version is known for this run.
            Log::warning("versions: the number of " + record.Id + " is not a decimal integer (\"" +
                         record.number + "\"), so no latest version is known");
            return;
        }
        if (!latest || *number > latestNumber) {
            latest = &record;
            latestNumber = *number;
        }
    }
    if (latest) {
        latestVersionInfo = *latest;
        Log::info("versions: latest " + latest->version + " (" + latest->number + ")");
    }
}

void FirebaseAnalytics::checkVersion(std::function<void()> finishCallback) {
    if (Utils::IsOffline() || !latestVersionInfo || latestVersionInfo->version == Utils::skipVersion()) {
        if (finishCallback)
            finishCallback();
        return;
    }
    StartRoutine(runVersionGate(std::move(finishCallback)));
}

Routine FirebaseAnalytics::runVersionGate(std::function<void()> finishCallback) {
    if (Utils::IsOffline()) {
        if (finishCallback)
            finishCallback();
        co_return;
    }
    ContentCatalogue* content = services().content;
    if (!content) {
        Log::error(kNoBuildRecord);
        co_return;
    }
    // A local copy, so that a second gate running at the same time cannot release this one's load.
    auto handle = content->load<JsonAsset>(kBuildConfigKey);
    loadBuildConfigHandle = handle;
    const auto load = handle.operation();
    co_await load;
    const JsonAsset* record = load.succeeded() ? load.value().get() : nullptr;
    const nlohmann::json* buildNumber = nullptr;
    if (record && record->data.is_object()) {
        if (auto it = record->data.find("buildNumber"); it != record->data.end())
            buildNumber = &*it;
    }
    if (!buildNumber) {
        Log::error(kNoBuildRecord);
        handle.release();
        co_return;
    }
    const std::optional<int> installed =
        buildNumber->is_string()           ? parseBuildNumber(buildNumber->get<std::string>())
        : buildNumber->is_number_integer() ? std::optional<int>(buildNumber->get<int>())
                                           : std::nullopt;
    handle.release();
    const std::optional<VersionInfo> latest = latestVersionInfo;
    if (!installed) {
        // NOTE: An unreadable installed number cannot be compared; like an unreadable published one, it
        // lets the app go on.
        Log::error("BuildConfig: buildNumber is not a decimal integer: " + buildNumber->dump());
        if (finishCallback)
            finishCallback();
        co_return;
    }
    if (latest && *installed < latest->buildNumber().value_or(0)) {
        AppUpdatePopup::Create(*latest, std::move(finishCallback));
        co_return;
    }
    if (finishCallback)
        finishCallback();
}

} // namespace tromo
