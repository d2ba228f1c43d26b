#pragma once

#include <filesystem>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/devstack/DevstackModule.h"

namespace tromo::devstack {

class GuardedServer;

struct DevstackOptions {
    // 0 picks a free port.
    int port = 8640;
    std::filesystem::path dataDir;
    std::filesystem::path contentDir;
};

// The stand-in for the hosted services: one HTTP server on 127.0.0.1 (never another address) with every
// module mounted on it, serving on a thread of its own until stopped.
class Devstack {
public:
    explicit Devstack(std::vector<std::unique_ptr<DevstackModule>> modules);
    ~Devstack();
    Devstack(const Devstack&) = delete;
    Devstack& operator=(const Devstack&) = delete;

    // Binds the port, mounts the modules and starts serving. False, with the reason, when the port is
    // taken or a folder cannot be made.
    bool start(const DevstackOptions& options, std::string& error);
    void stop();

    int port() const { return port_; }
    const DevstackContext& context() const { return context_; }
    // What an app needs to reach every module: BuildSettings members.
    nlohmann::json settings() const;
    // Writes the settings as a file for `tromo-hvl --settings FILE`, atomically.
    bool writeSettings(const std::filesystem::path& file, std::string& error) const;

    // The first mounted module of the type, or null.
    template <class T> T* module() const {
        for (const auto& m : modules_) {
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        }
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<DevstackModule>> modules_;
    std::unique_ptr<GuardedServer> server_;
    std::thread thread_;
    DevstackContext context_;
    int port_ = 0;
};

// Every service of the stand-in, in mounting order: the one list to extend with a new module. `randomSeed`
// fixes the services' draws (which registrations win a mod); 0 takes them from the system.
std::vector<std::unique_ptr<DevstackModule>> makeAllModules(std::uint32_t randomSeed = 0);

} // namespace tromo::devstack
