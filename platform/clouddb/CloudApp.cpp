/*
 * Keeps the default cloud app in one slot and checks whether an app's options can work.
 * installDefault() fills the slot that both defaultInstance() functions read.
 * checkDependenciesAsync() gathers its inputs on the calling thread, then runs checkOptions() on a
 * worker and reports from there.
 */
#include "platform/clouddb/CloudApp.h"

#include "platform/clouddb/RestCloudDatabase.h"
#include "platform/engine/Services.h"

#include <utility>

namespace tromo::platform {

namespace {
// The installed default app. Written and read on the main thread only; the dependency check copies
// what it needs before its thread starts.
std::shared_ptr<CloudApp>& defaultSlot() {
    static std::shared_ptr<CloudApp> slot;
    return slot;
}

bool isLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

bool isValidCollectionId(std::string_view id) {
    if (id.empty() || id.size() > 1500 || id == "." || id == "..")
        return false;
    if (id.find('/') != std::string_view::npos)
        return false;
    // The length test stops the prefix and suffix from sharing characters: "___" is accepted,
    // while "____" is reserved.
    if (id.size() >= 4 && id.starts_with("__") && id.ends_with("__"))
        return false;
    return true;
}

CloudDatabase* CloudDatabase::defaultInstance() {
    const auto& app = defaultSlot();
    return app ? &app->database() : nullptr;
}

std::string_view dependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    }
    return "Unknown";
}

CloudApp::CloudApp(CloudOptions options, std::unique_ptr<CloudDatabase> database,
                   std::function<bool()> transportReady)
    : options_(std::move(options)), database_(std::move(database)),
      transportReady_(std::move(transportReady)) {}

std::shared_ptr<CloudApp> CloudApp::create(CloudOptions options, HttpClient* http) {
    // The database must be built before the next statement moves the options away.
    auto database = std::make_unique<RestCloudDatabase>(options, http);
    return std::make_shared<CloudApp>(std::move(options), std::move(database),
                                      [http] { return http != nullptr || services().http != nullptr; });
}

std::shared_ptr<CloudApp> CloudApp::defaultInstance() {
    return defaultSlot();
}

Subscription CloudApp::installDefault(std::shared_ptr<CloudApp> app) {
    auto previous = std::exchange(defaultSlot(), std::move(app));
    // Dropping the subscription puts back whatever was installed before this call, so overlapping
    // installs must be dropped in reverse order, or an older app returns to the slot.
    return Subscription([previous = std::move(previous)]() mutable { defaultSlot() = std::move(previous); });
}

DependencyStatus CloudApp::checkOptions(const CloudOptions& options, bool hasTransport) {
    // A missing transport is reported ahead of any fault in the options.
    if (!hasTransport)
        return DependencyStatus::UnavailableMissing;
    // Project ids are lower-case letters, digits and hyphens, starting with a letter.
    const std::string& project = options.projectId;
    if (project.empty() || !(project.front() >= 'a' && project.front() <= 'z'))
        return DependencyStatus::UnavailableInvalid;
    for (char c : project) {
        if (!isLowerAlnum(c) && c != '-')
            return DependencyStatus::UnavailableInvalid;
    }
    const std::string& endpoint = options.endpoint;
    const std::size_t scheme = endpoint.starts_with("https://") ? 8 : endpoint.starts_with("http://") ? 7 : 0;
    if (scheme == 0 || endpoint.size() == scheme || endpoint[scheme] == '/')
        return DependencyStatus::UnavailableInvalid;
    if (endpoint.find_first_of(" \t\r\n?#") != std::string::npos)
        return DependencyStatus::UnavailableInvalid;
    if (options.databaseId.empty() || options.databaseId.find('/') != std::string::npos)
        return DependencyStatus::UnavailableInvalid;
    return DependencyStatus::Available;
}

std::jthread CloudApp::checkDependenciesAsync(std::function<void(DependencyStatus)> report) {
    const std::shared_ptr<CloudApp> app = defaultInstance();
    const bool present = app != nullptr;
    CloudOptions options = present ? app->options() : CloudOptions{};
    // An app without a transportReady_ function counts as ready. The function is called here
    // because it belongs on the main thread.
    const bool transport = present && (!app->transportReady_ || app->transportReady_());
    // The app itself is not captured, so the worker neither uses it nor keeps it alive.
    return std::jthread([present, transport, options = std::move(options), report = std::move(report)] {
        report(present ? checkOptions(options, transport) : DependencyStatus::UnavailableMissing);
    });
}

} // namespace tromo::platform
