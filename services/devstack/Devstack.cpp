/*
 * Runs a list of modules on one loopback HTTP server and collects the settings an app needs to
 * reach them. Starting binds the port first, because the modules are mounted with a context that
 * already holds the real address, and only then starts the listening thread. A non-null server_
 * marks the stack as started, and stopping clears it.
 */
#include "services/devstack/Devstack.h"

#include <chrono>
#include <fstream>

#include "services/userpool/GuardedServer.h"

namespace tromo::devstack {

Devstack::Devstack(std::vector<std::unique_ptr<DevstackModule>> modules) : modules_(std::move(modules)) {}

Devstack::~Devstack() {
    stop();
}

bool Devstack::start(const DevstackOptions& options, std::string& error) {
    if (server_) {
        error = "already started";
        return false;
    }
    std::error_code ec;
    // An empty path skips this and leaves ec clear; a folder that already exists is no error
    // either.
    if (!options.dataDir.empty()) std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        error = "cannot make the data folder " + options.dataDir.string() + ": " + ec.message();
        return false;
    }
    // Loopback only, and guarded against what local clients may send (GuardedServer).
    server_ = std::make_unique<GuardedServer>();
    port_ = server_->bindLoopback(options.port);
    if (port_ <= 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(options.port);
        server_.reset();
        port_ = 0;
        return false;
    }
    context_.dataDir = options.dataDir;
    context_.contentDir = options.contentDir;
    // Uses the port actually bound, since options.port may be 0.
    context_.baseUrl = "http://127.0.0.1:" + std::to_string(port_);
    for (auto& m : modules_) m->mount(*server_, context_);
    // The thread holds a bare pointer to the server, so server_ must stay alive until the thread
    // is joined; stop() keeps that order.
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    // Until it runs, the server would not hear a stop(); callers may stop it at once.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Devstack::stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

nlohmann::json Devstack::settings() const {
    nlohmann::json settings = nlohmann::json::object();
    // The modules write into one object in mounting order, so a later module would replace an
    // earlier one's value under the same key.
    for (const auto& m : modules_) m->writeSettings(settings, context_);
    return settings;
}

bool Devstack::writeSettings(const std::filesystem::path& file, std::string& error) const {
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << settings().dump(2) << "\n";
        // Flushing brings a write error to light before the rename, and leaving the block closes
        // the stream.
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    // Renamed into place, so that a script waiting for the file never reads half of it.
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace tromo::devstack
