#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace tromo::devstack {

// What every service of the stand-in shares: where it keeps its data and where it is reached.
struct DevstackContext {
    std::filesystem::path dataDir;
    std::filesystem::path contentDir;
    std::string baseUrl; // "http://127.0.0.1:PORT" once listening
};

// One hosted service stood in for on loopback (content host, user pool, roster API, document database).
class DevstackModule {
public:
    virtual ~DevstackModule() = default;
    virtual std::string name() const = 0;
    // Adds the service's routes; called once, before the server listens.
    virtual void mount(httplib::Server& server, const DevstackContext& context) = 0;
    // Adds what the app needs to reach this service to an app settings file (BuildSettings members).
    virtual void writeSettings(nlohmann::json& /*settings*/, const DevstackContext& /*context*/) const {}
};

} // namespace tromo::devstack
