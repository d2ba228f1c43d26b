#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace tromo::platform {

class Device;
class HttpClient;
class Preferences;

// Where the push service lives and what this device tells it. The application id and the endpoint are
// build settings.
struct PushOptions {
    // The service's application identifier: a 36-character UUID text.
    std::string appId;
    // The base address of the service's REST interface, such as "http://127.0.0.1:8640/push/".
    std::string endpoint;
    // The service's number for the kind of device; 1 is an Android phone.
    int deviceType = 1;
    std::string language = "en";
    double timeoutSeconds = 30;
};

// What a reply of the push service says: {"success": true, "id": "..."}; "id" only on a registration.
struct PushReply {
    bool success = false;
    std::string id;

    // A body that is not such an object, or whose members are of the wrong kind, is a BadData error.
    static Result<PushReply> parse(std::string_view body);
};

// Registration of this device with the push service over REST:
//
//   POST {endpoint}api/v1/players                   {"app_id", "device_type", "language", "game_version",
//                                                    "notification_types"} -> {"success": true, "id": "..."}
//   POST {endpoint}api/v1/players/{id}/on_session   the same members, for a device registered before
//   PUT  {endpoint}api/v1/players/{id}              {"app_id", "notification_types"} after the permission
//   answer
//
// "notification_types" is 1 when notifications may be shown, 0 while the user has not been asked and -2
// when the user said no. The id the service gives is kept in the preferences store, so later runs open
// a session of the same device instead of registering a new one; it is an identifier, not a secret.
// Everything runs on the main thread; replies arrive through the HTTP client.
class PushClient {
public:
    static constexpr std::string_view kNotificationPermission = "android.permission.POST_NOTIFICATIONS";
    // The preference entry that keeps the service's id of this device.
    static constexpr std::string_view kDeviceIdKey = "PUSH_DEVICE_ID";

    // Null services are looked up in platform::services() when needed.
    PushClient(HttpClient* http = nullptr, Device* device = nullptr, Preferences* preferences = nullptr);
    ~PushClient();
    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

    // Starts the registration. False (logged) when the options cannot work: an application id that is
    // not a UUID, an endpoint that is not an http(s) address, no HTTP client; also when called twice.
    bool initialize(PushOptions options);
    bool isInitialized() const;

    // Whether links of opened notifications open inside the app (true) or in the system browser.
    void setLaunchURLsInApp(bool inApp);
    bool launchURLsInApp() const;

    // Shows the system prompt for notifications; the answer is sent to the service once the device is
    // registered, then `answered` hears it.
    void promptForPushNotifications(std::function<void(bool accepted)> answered = {});

    // The service's id of this device; empty until registered.
    const std::string& deviceId() const;
    // The requests answered with success so far.
    int completedRequests() const;

    static bool isValidAppId(std::string_view id);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tromo::platform
