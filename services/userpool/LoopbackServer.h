#pragma once

#include "services/devstack/DevstackModule.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace tromo::devstack {

class GuardedServer;

// A small stand-in server inside the calling process, for integration tests and benchmarks: the given
// modules mounted on one HTTP server on 127.0.0.1 at a free port, serving on its own thread until the
// object goes. The modules must outlive it.
class LoopbackServer {
public:
    // An empty data folder keeps the modules' data in memory.
    explicit LoopbackServer(std::vector<DevstackModule*> modules, std::filesystem::path dataDir = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool isListening() const { return port_ > 0; }
    // "http://127.0.0.1:PORT"
    const std::string& baseUrl() const { return context_.baseUrl; }
    const DevstackContext& context() const { return context_; }
    // What an app needs to reach the modules: BuildSettings members.
    nlohmann::json settings() const;
    httplib::Server& server();

private:
    std::vector<DevstackModule*> modules_;
    std::unique_ptr<GuardedServer> server_;
    std::thread thread_;
    DevstackContext context_;
    int port_ = 0;
};

} // namespace tromo::devstack
