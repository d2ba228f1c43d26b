#pragma once

#include "platform/engine/Event.h"
#include "platform/net/HttpClient.h"
#include "services/devstack/DevstackModule.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tromo::testing {

// The stand-in services of a test, in the same process: an HTTP server on 127.0.0.1 at a free port with
// the given modules mounted, serving on its own thread until the object goes.
class DevstackTestServer {
public:
    // The modules must outlive the server.
    DevstackTestServer(std::vector<devstack::DevstackModule*> modules, std::filesystem::path dataDir);
    ~DevstackTestServer();
    DevstackTestServer(const DevstackTestServer&) = delete;
    DevstackTestServer& operator=(const DevstackTestServer&) = delete;

    bool isRunning() const { return port_ > 0; }
    const devstack::DevstackContext& context() const { return context_; }
    // The BuildSettings members every module writes.
    nlohmann::json settings() const;

private:
    std::vector<devstack::DevstackModule*> modules_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    devstack::DevstackContext context_;
    int port_ = 0;
};

// An HTTP client for tests against the in-process stand-in: it sends each request at once (plain http
// only) and completes its operation in the next frame on the main thread, as the real client would.
class LoopbackHttpClient final : public platform::HttpClient {
public:
    // Needs the running engine, whose frames deliver the replies.
    LoopbackHttpClient();
    ~LoopbackHttpClient() override;

    platform::Operation<platform::HttpResponse> send(platform::HttpRequest request) override;

    // The requests sent so far, as method and URL.
    std::vector<std::string> sent;

private:
    std::vector<std::pair<platform::HttpResponse, platform::Promise<platform::HttpResponse>>> pending_;
    platform::Subscription frameHook_;
};

} // namespace tromo::testing
