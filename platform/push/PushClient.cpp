/*
 * Registers the device with a push service over HTTP and tells the service whether notifications
 * are permitted. initialize checks the options, picks up a stored id and calls registerDevice,
 * which opens a session for a known id or asks for a new one; both ways end in finishRegistration
 * on success. A permission answer is sent at once when an id is there and no registration is
 * running, and otherwise waits in updatePending. The state lives in a shared Core that callbacks
 * hold weakly, so a reply that comes after the client is gone is dropped.
 */
#include "platform/push/PushClient.h"

#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/json/JsonFields.h"
#include "platform/net/HttpClient.h"
#include "platform/store/Preferences.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace tromo::platform {

using nlohmann::json;

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The ids the service hands out go into request paths, so only plain ones are taken.
bool isPlainId(std::string_view id) {
    // Letters, digits and hyphens pass; a slash, dot or percent sign could change the path the id
    // is put into. An empty id is refused too, which registerDevice uses to detect a failed
    // registration.
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        if (!isHex(c) && !(c >= 'g' && c <= 'z') && !(c >= 'G' && c <= 'Z') && c != '-')
            return false;
    }
    return true;
}

bool isHttpAddress(std::string_view address) {
    // `scheme` is the length of the matched prefix, 0 for none, so address[scheme] is the first
    // character of the host. The prefix must be in lower case. A query or fragment is refused
    // because url() appends the request path to the end.
    const std::size_t scheme = address.starts_with("https://") ? 8 : address.starts_with("http://") ? 7 : 0;
    return scheme != 0 && address.size() > scheme && address[scheme] != '/' &&
           address.find_first_of(" \t\r\n?#") == std::string_view::npos;
}

} // namespace

// Must be owned by a shared_ptr, as the constructor arranges, or weak_from_this() in send would
// give an empty pointer and replies would be dropped.
struct PushClient::Core : std::enable_shared_from_this<Core> {
    HttpClient* http = nullptr;
    Device* device = nullptr;
    Preferences* preferences = nullptr;
    PushOptions options;
    bool initialized = false;
    bool launchInApp = true;
    // Set from the start of registerDevice until its reply is handled; a permission answer given
    // meanwhile is parked in updatePending.
    bool registering = false;
    // Not reset after use, so a client registers anew at most once after a 404.
    bool retriedRegistration = false;
    bool updatePending = false;
    int notificationTypes = 0;
    int completed = 0;
    std::string deviceId;

    // The services are looked up at each call, so one that is installed after construction is
    // still found. The result can be null.
    HttpClient* client() const { return http ? http : services().http; }
    Device* theDevice() const { return device ? device : services().device; }
    Preferences* prefs() const { return preferences ? preferences : services().preferences; }

    std::string url(std::string_view path) const {
        // back() needs a non-empty endpoint, which initialize has checked. Endpoints ending in
        // /push and /push/ both give /push/api/v1/players.
        std::string base = options.endpoint;
        if (base.back() != '/')
            base.push_back('/');
        return base + std::string(path);
    }

    void send(std::string method, std::string path, json body,
              std::function<void(const HttpResponse&)> done) {
        HttpClient* transport = client();
        if (!transport) {
            Log::warning("push: no HTTP client");
            return;
        }
        HttpRequest request;
        request.method = std::move(method);
        request.url = url(path);
        request.body = body.dump();
        request.timeoutSeconds = options.timeoutSeconds;
        request.headers.emplace_back("Content-Type", "application/json");
        request.headers.emplace_back("Accept", "application/json");
        transport->send(std::move(request))
            .then([weak = weak_from_this(), done = std::move(done)](const Operation<HttpResponse>& op) {
                // The `done` callbacks in Core capture a bare `this`, so this test has to come
                // before they run.
                if (weak.expired())
                    return;
                HttpResponse response;
                if (op.succeeded()) {
                    response = op.value();
                } else {
                    // A failed operation is turned into a response, so `done` handles transport
                    // failures and HTTP errors in one place.
                    response.outcome = HttpOutcome::ConnectionError;
                    response.error = op.error().describe();
                }
                done(response);
            });
    }

    json sessionBody() const {
        Device* d = theDevice();
        return {{"app_id", options.appId},
                {"device_type", options.deviceType},
                {"language", options.language},
                {"game_version", d ? d->appVersion() : std::string()},
                {"notification_types", notificationTypes}};
    }

    // The reply when the service answered with success; none (the reason logged) otherwise.
    static std::optional<PushReply> succeeded(const HttpResponse& response) {
        // Three things must agree: the HTTP outcome, a readable body and its own success member.
        // The id may still be empty, as it is on a session reply.
        if (response.outcome != HttpOutcome::Success)
            return std::nullopt;
        auto reply = PushReply::parse(response.body);
        if (!reply.ok()) {
            Log::warning("push: " + reply.error().describe());
            return std::nullopt;
        }
        if (!reply.value().success)
            return std::nullopt;
        return std::move(reply).value();
    }

    static std::string describe(const HttpResponse& response) {
        if (response.outcome == HttpOutcome::ConnectionError)
            return "cannot reach the push service";
        return "HTTP " + std::to_string(response.status);
    }

    void registerDevice() {
        registering = true;
        if (!deviceId.empty()) {
            send("POST", "api/v1/players/" + deviceId + "/on_session", sessionBody(),
                 [this](const HttpResponse& r) {
                     if (succeeded(r)) {
                         ++completed;
                         finishRegistration();
                     } else if (r.status == 404 && !retriedRegistration) {
                         // The service no longer knows this device: register it anew, once.
                         retriedRegistration = true;
                         // The id has to go first: with it still set, registerDevice would open
                         // the same session again instead of registering.
                         forgetDeviceId();
                         registerDevice();
                     } else {
                         Log::warning("push: the session was not recorded: " + describe(r));
                         // The id is kept, so a later permission answer can still be sent for this
                         // device.
                         registering = false;
                     }
                 });
            return;
        }
        send("POST", "api/v1/players", sessionBody(), [this](const HttpResponse& r) {
            const auto reply = succeeded(r);
            // A failed reply yields an empty id, so the single test below covers both a failure
            // and an unusable id.
            const std::string id = reply ? reply->id : std::string();
            if (!isPlainId(id)) {
                Log::warning("push: the device was not registered: " +
                             (r.outcome == HttpOutcome::Success ? std::string("the reply has no usable id")
                                                                : describe(r)));
                registering = false;
                return;
            }
            ++completed;
            deviceId = id;
            // Without a preferences store the id lasts for this run only.
            if (Preferences* p = prefs())
                p->setString(kDeviceIdKey, id);
            finishRegistration();
        });
    }

    void finishRegistration() {
        registering = false;
        Log::info("push: device registered");
        // The registration body may have been built before the user answered: it then carried 0,
        // and the update now sends 1 or -2.
        if (updatePending)
            sendUpdate();
    }

    void forgetDeviceId() {
        // Cleared in memory and in the store, so that the next run does not start from the refused
        // id either.
        deviceId.clear();
        if (Preferences* p = prefs())
            p->deleteKey(kDeviceIdKey);
    }

    // Needs a device id, which both callers have made sure of. A failed update is logged and not
    // queued again.
    void sendUpdate() {
        updatePending = false;
        send("PUT", "api/v1/players/" + deviceId,
             {{"app_id", options.appId}, {"notification_types", notificationTypes}},
             [this](const HttpResponse& r) {
                 if (succeeded(r))
                     ++completed;
                 else
                     Log::warning("push: the permission answer was not recorded: " + describe(r));
             });
    }
};

Result<PushReply> PushReply::parse(std::string_view body) {
    auto parsed = parseDocument(body, "the push reply");
    if (!parsed.ok())
        return parsed.error();
    JsonFields fields(parsed.value(), "the push reply");
    PushReply reply;
    reply.success = fields.boolean("success", false);
    reply.id = fields.text("id");
    // Asked once after both reads, so it covers a wrong kind in either member. A missing success
    // member counts as false.
    if (!fields.ok())
        return fields.error();
    return reply;
}

PushClient::PushClient(HttpClient* http, Device* device, Preferences* preferences)
    : core_(std::make_shared<Core>()) {
    core_->http = http;
    core_->device = device;
    core_->preferences = preferences;
}

// Dropping core_ makes the weak pointers in pending callbacks expire.
PushClient::~PushClient() = default;

bool PushClient::isValidAppId(std::string_view id) {
    if (id.size() != 36)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        // The dashes split 32 hex digits into groups of 8, 4, 4, 4 and 12.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? id[i] != '-' : !isHex(id[i]))
            return false;
    }
    return true;
}

// The options are checked before any state changes, so a refused call can be repeated with better
// ones. True means the registration was started, not that it succeeded.
bool PushClient::initialize(PushOptions options) {
    if (core_->initialized) {
        Log::warning("push: already initialised");
        return false;
    }
    if (!isValidAppId(options.appId)) {
        Log::error("push: the application id is not a UUID; push registration is off");
        return false;
    }
    if (!isHttpAddress(options.endpoint)) {
        Log::error("push: the endpoint is not an http(s) address; push registration is off");
        return false;
    }
    if (!core_->client()) {
        Log::warning("push: no HTTP client; push registration is off");
        return false;
    }
    core_->options = std::move(options);
    core_->initialized = true;
    Device* device = core_->theDevice();
    core_->notificationTypes = device && device->hasUserAuthorizedPermission(kNotificationPermission) ? 1 : 0;
    if (Preferences* p = core_->prefs()) {
        const std::string stored = p->getString(kDeviceIdKey, "");
        // The stored text goes into a request path like a fresh id, so it is checked again; an
        // unusable one leads to a new registration.
        if (isPlainId(stored))
            core_->deviceId = stored;
    }
    // Comes last because the request is built from the options, the permission and the id set
    // above.
    core_->registerDevice();
    return true;
}

bool PushClient::isInitialized() const {
    // Tells that the options were accepted; deviceId() shows whether the service has answered.
    return core_->initialized;
}

void PushClient::setLaunchURLsInApp(bool inApp) {
    core_->launchInApp = inApp;
}

bool PushClient::launchURLsInApp() const {
    return core_->launchInApp;
}

void PushClient::promptForPushNotifications(std::function<void(bool accepted)> answered) {
    Device* device = core_->theDevice();
    if (!device) {
        Log::warning("push: no device to ask for the notification permission");
        return;
    }
    device->requestUserPermission(
        kNotificationPermission,
        [weak = std::weak_ptr<Core>(core_), answered = std::move(answered)](PermissionAnswer a) {
            // The locked pointer also keeps Core alive while `answered` runs, even if that
            // destroys the client.
            auto core = weak.lock();
            if (!core)
                return;
            const bool accepted = a == PermissionAnswer::Granted;
            core->notificationTypes = accepted ? 1 : -2;
            // Before initialize there is no endpoint to send to; initialize reads the permission
            // from the device itself.
            if (core->initialized) {
                if (!core->deviceId.empty() && !core->registering)
                    core->sendUpdate();
                else
                    core->updatePending = true;
            }
            // Called right away, without waiting for the service's reply to the update.
            if (answered)
                answered(accepted);
        });
}

const std::string& PushClient::deviceId() const {
    // A reference into Core: it is valid only as long as the client, and its text changes when the
    // device is registered anew.
    return core_->deviceId;
}

int PushClient::completedRequests() const {
    return core_->completed;
}

} // namespace tromo::platform
