#pragma once

#include "platform/clouddb/CloudDatabase.h"
#include "platform/engine/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace tromo::platform {

class HttpClient;

// Where the cloud services of a build live. The values are build settings.
struct CloudOptions {
    std::string projectId;
    // The base address of the database's REST interface, such as "http://127.0.0.1:8640/docdb/".
    std::string endpoint;
    std::string databaseId = "(default)";
    // Documents asked for per page of a collection read.
    int pageSize = 300;
    // Seconds between two reads of a listened collection, counted from the end of the last read.
    float listenIntervalSeconds = 10;
    double timeoutSeconds = 30;
};

// What the dependency check found.
enum class DependencyStatus {
    Available,
    // No app is installed, or there is no way to send requests.
    UnavailableMissing,
    // The options cannot work: no project id, or an endpoint that is not an http(s) address.
    UnavailableInvalid,
};
std::string_view dependencyStatusName(DependencyStatus status);

// The cloud services' application object: the options and the database they give. The front end makes
// one per run and installs it as the default.
class CloudApp {
public:
    // `transportReady` tells, on the main thread, whether requests can be sent; none means always.
    CloudApp(CloudOptions options, std::unique_ptr<CloudDatabase> database,
             std::function<bool()> transportReady = {});
    // An app whose database speaks REST to the endpoint through `http` (services().http when null).
    static std::shared_ptr<CloudApp> create(CloudOptions options, HttpClient* http = nullptr);

    const CloudOptions& options() const { return options_; }
    CloudDatabase& database() const { return *database_; }

    // The installed default app, or null.
    static std::shared_ptr<CloudApp> defaultInstance();
    // Makes `app` the default until the returned subscription is dropped; the one before comes back then.
    [[nodiscard]] static Subscription installDefault(std::shared_ptr<CloudApp> app);

    // Checks on a worker thread whether the default app can be used and calls `report` there, once. What
    // it looks at is copied before the thread starts, so the check touches nothing the main thread
    // owns. The thread is joined when the returned object goes.
    static std::jthread checkDependenciesAsync(std::function<void(DependencyStatus)> report);

    // The check itself: valid options and a way to send requests.
    static DependencyStatus checkOptions(const CloudOptions& options, bool hasTransport);

private:
    CloudOptions options_;
    std::unique_ptr<CloudDatabase> database_;
    std::function<bool()> transportReady_;
};

} // namespace tromo::platform
