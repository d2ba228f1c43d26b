#pragma once

#include "services/devstack/DevstackModule.h"

#include <memory>
#include <optional>
#include <string>

namespace tromo::devstack {

// The push service's device registration stood in for, kept in SQLite (push.sqlite3 in the data folder;
// in memory without one):
//
//   POST /push/api/v1/players                  {"app_id", "device_type", ...} -> {"success": true, "id":
//   "..."} POST /push/api/v1/players/{id}/on_session  {"app_id", ...}                -> {"success": true} PUT
//   /push/api/v1/players/{id}             {"app_id", "notification_types"} -> {"success": true}
//
// Every request must name the configured application id, and a device can be reached only under the
// application it was registered with. Errors read {"errors": ["..."]}. Loopback clients only.
class PushRegistrationModule final : public DevstackModule {
public:
    struct Options {
        std::string appId = "3f2c9a47-5b1e-4d8a-9c61-7e0b2d4f8a13";
    };
    struct Device {
        std::string id;
        std::string appId;
        int deviceType = 0;
        std::string language;
        std::string gameVersion;
        int notificationTypes = 0;
        int sessions = 0;
    };

    PushRegistrationModule();
    explicit PushRegistrationModule(Options options);
    ~PushRegistrationModule() override;

    std::string name() const override { return "push"; }
    void mount(httplib::Server& server, const DevstackContext& context) override;
    // pushAppId and pushEndpoint.
    void writeSettings(nlohmann::json& settings, const DevstackContext& context) const override;

    std::optional<Device> device(const std::string& id) const;
    int deviceCount() const;

    struct Store;

private:
    Options options_;
    std::unique_ptr<Store> store_;
};

} // namespace tromo::devstack
