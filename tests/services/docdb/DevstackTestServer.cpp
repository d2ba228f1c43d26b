/*
 * Runs service modules behind a real HTTP server on its own thread, and gives tests a client that
 * reaches them from the frame loop. The server binds first, tells the modules its address, lets
 * them mount their routes and only then listens. The client does the whole exchange inside send
 * and puts the result in a queue, which a hook in the completions phase empties, so callers see a
 * reply only after another frame.
 */
#include "tests/services/docdb/DevstackTestServer.h"

#include "platform/engine/Engine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <httplib.h>

namespace tromo::testing {

using namespace platform;

namespace {
// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since std::tolower is undefined for a negative char.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

DevstackTestServer::DevstackTestServer(std::vector<devstack::DevstackModule*> modules,
                                       std::filesystem::path dataDir)
    : modules_(std::move(modules)), server_(std::make_unique<httplib::Server>()) {
    context_.dataDir = std::move(dataDir);
    const int port = server_->bind_to_any_port("127.0.0.1");
    // A failed bind leaves port_ at 0, which isRunning reports; no module is mounted and no thread
    // starts.
    if (port <= 0)
        return;
    context_.baseUrl = "http://127.0.0.1:" + std::to_string(port);
    // Modules get the final base URL here, and their routes are in place before the first request
    // can arrive.
    for (auto* module : modules_)
        module->mount(*server_, context_);
    port_ = port;
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    // Waits up to a second, 500 times 2 ms, for the thread to reach its accept loop.
    for (int i = 0; i < 500 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Stopping ends the listen call, which lets the thread finish; it must be joined before the server
// it uses is destroyed. After a failed bind there is no thread to join.
DevstackTestServer::~DevstackTestServer() {
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

nlohmann::json DevstackTestServer::settings() const {
    nlohmann::json settings = nlohmann::json::object();
    for (auto* module : modules_)
        module->writeSettings(settings, context_);
    return settings;
}

LoopbackHttpClient::LoopbackHttpClient() {
    frameHook_ = Engine::current().onPhase(FramePhase::Completions, [this] {
        // The queue is moved out before anything is resolved, because a callback may send again
        // and so add to pending_ during the loop. Such a reply waits for the next frame.
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& [response, promise] : due)
            promise.resolve(response);
    });
}

LoopbackHttpClient::~LoopbackHttpClient() = default;

Operation<HttpResponse> LoopbackHttpClient::send(HttpRequest request) {
    sent.push_back(request.method + " " + request.url);
    HttpResponse response;
    // Stays in place unless a reply arrives, so a refused scheme and a failed connection both end
    // as this outcome.
    response.outcome = HttpOutcome::ConnectionError;
    // http://host:port/path?query
    const std::string_view url = request.url;
    const std::string_view prefix = "http://";
    const auto slash = url.find('/', prefix.size());
    const auto colon = url.find(':', prefix.size());
    int port = 80;
    // A colon after the first slash belongs to the path, as in documents:commit, and is no port.
    if (url.starts_with(prefix) && colon != std::string_view::npos && colon < slash) {
        std::from_chars(url.data() + colon + 1, url.data() + slash, port);
    }
    const std::string host(url.substr(prefix.size(), std::min(colon, slash) - prefix.size()));
    const std::string target(slash == std::string_view::npos ? std::string_view("/") : url.substr(slash));
    if (!url.starts_with(prefix)) {
        response.error = "only plain http in tests";
    } else {
        httplib::Client client(host, port);
        // The URL comes already escaped, and sequences such as %2F have to reach the server as
        // written.
        client.set_url_encode(false);
        const auto timeout = static_cast<time_t>(request.timeoutSeconds);
        client.set_connection_timeout(timeout);
        client.set_read_timeout(timeout);
        httplib::Headers headers;
        std::string contentType = "application/json";
        for (const auto& [name, value] : request.headers) {
            // The content type goes to httplib as an argument of its own; left among the headers
            // as well it would be sent twice.
            if (equalIgnoringCase(name, "Content-Type"))
                contentType = value;
            else
                headers.emplace(name, value);
        }
        httplib::Result result =
            request.method == "POST"     ? client.Post(target, headers, request.body, contentType)
            : request.method == "PUT"    ? client.Put(target, headers, request.body, contentType)
            : request.method == "PATCH"  ? client.Patch(target, headers, request.body, contentType)
            : request.method == "DELETE" ? client.Delete(target, headers, request.body, contentType)
                                         : client.Get(target, headers);
        if (!result) {
            response.error = httplib::to_string(result.error());
        } else {
            response.status = result->status;
            response.body = result->body;
            // Status and body are kept for refused requests too, so a test can read the error that
            // came with a 404.
            response.outcome = result->status < 400 ? HttpOutcome::Success : HttpOutcome::Other;
            if (response.outcome != HttpOutcome::Success)
                response.error = "HTTP " + std::to_string(result->status);
        }
    }
    Promise<HttpResponse> promise;
    // The queue holds a copy of the promise, and resolving that copy completes the operation
    // returned here.
    pending_.emplace_back(std::move(response), promise);
    return promise.operation();
}

} // namespace tromo::testing
