/*
 * Runs the given modules on one loopback HTTP server from construction to destruction: the port is
 * bound first, then the modules are mounted, and only then does a background thread start serving.
 */
#include "services/userpool/LoopbackServer.h"

#include "platform/engine/Log.h"
#include "services/userpool/GuardedServer.h"

#include <chrono>

namespace tromo::devstack {

LoopbackServer::LoopbackServer(std::vector<DevstackModule*> modules, std::filesystem::path dataDir)
    : modules_(std::move(modules)), server_(std::make_unique<GuardedServer>()) {
    port_ = server_->bindLoopback(0);
    if (port_ <= 0) {
        platform::Log::error("loopback server: cannot bind a port on 127.0.0.1");
        return;
    }
    // The context is filled before the mounts because each module receives it there, address
    // included.
    context_.dataDir = std::move(dataDir);
    context_.baseUrl = "http://127.0.0.1:" + std::to_string(port_);
    for (DevstackModule* module : modules_)
        module->mount(*server_, context_);
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    // Stopping a server that has not begun to listen would leave its thread listening for ever.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // The thread uses the server through a bare pointer, so it is joined before the members are
    // destroyed.
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

httplib::Server& LoopbackServer::server() {
    return *server_;
}

nlohmann::json LoopbackServer::settings() const {
    nlohmann::json settings = nlohmann::json::object();
    for (const DevstackModule* module : modules_)
        module->writeSettings(settings, context_);
    return settings;
}

} // namespace tromo::devstack
