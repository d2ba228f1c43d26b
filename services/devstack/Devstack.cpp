#include "services/devstack/Devstack.h"

#include <chrono>
#include <fstream>

#include <sys/socket.h>

#include <httplib.h>

namespace tromo::devstack {

namespace {
constexpr const char* kLoopback = "127.0.0.1";

bool fromLoopback(const httplib::Request& req) {
    return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1" ||
           req.remote_addr == "::ffff:127.0.0.1";
}
} // namespace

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
    if (!options.dataDir.empty()) std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        error = "cannot make the data folder " + options.dataDir.string() + ": " + ec.message();
        return false;
    }
    server_ = std::make_unique<httplib::Server>();
    // httplib shares ports by default (SO_REUSEPORT), which would let a second devstack on a taken port
    // start and quietly take half the requests. Reusing a port left in TIME_WAIT is all we allow.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The server listens on loopback only; this also turns away anything that reaches it otherwise.
    server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (fromLoopback(req)) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 403;
        return httplib::Server::HandlerResponse::Handled;
    });
    port_ = options.port == 0 ? server_->bind_to_any_port(kLoopback)
                              : (server_->bind_to_port(kLoopback, options.port) ? options.port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + std::string(kLoopback) + ":" + std::to_string(options.port);
        server_.reset();
        port_ = 0;
        return false;
    }
    context_.dataDir = options.dataDir;
    context_.contentDir = options.contentDir;
    context_.baseUrl = "http://" + std::string(kLoopback) + ":" + std::to_string(port_);
    for (auto& m : modules_) m->mount(*server_, context_);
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
    for (const auto& m : modules_) m->writeSettings(settings, context_);
    return settings;
}

bool Devstack::writeSettings(const std::filesystem::path& file, std::string& error) const {
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << settings().dump(2) << "\n";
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
