/*
 * Sends test requests to a local server, blocking until each reply is in, and holds the reply back
 * until the engine's next completions phase. Sending records and forwards the request, then parks
 * the reply with its promise; the delivery hooked in at construction resolves whatever is parked.
 * Without that hook, sending returns an operation that is already finished.
 */
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include "platform/engine/Engine.h"

#include <httplib.h>

namespace tromo::testing {

using namespace platform;

LoopbackHttpClient::LoopbackHttpClient(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
    // The engine is looked up once, here; with none running the hook stays unconnected and replies
    // are immediate.
    if (Engine* engine = Engine::find())
        frameHook_ = engine->onPhase(FramePhase::Completions, [this] { deliver(); });
}

LoopbackHttpClient::~LoopbackHttpClient() = default;

std::size_t LoopbackHttpClient::countRequests(std::string_view urlFragment) const {
    std::size_t n = 0;
    for (const auto& r : requests_)
        n += r.find(urlFragment) != std::string::npos ? 1 : 0;
    return n;
}

HttpResponse LoopbackHttpClient::forward(const std::string& base, const HttpRequest& request) {
    HttpResponse response;
    if (!request.url.starts_with(base)) {
        response.outcome = HttpOutcome::ConnectionError;
        response.error = "not the test server";
        return response;
    }
    httplib::Client client(base);
    const auto timeout = static_cast<time_t>(request.timeoutSeconds);
    client.set_connection_timeout(timeout, 0);
    client.set_read_timeout(timeout, 0);
    httplib::Headers headers;
    std::string contentType = "text/plain";
    for (const auto& [name, value] : request.headers) {
        // httplib takes the content type as its own argument, so leaving it among the headers
        // would send it twice.
        if (name == "Content-Type")
            contentType = value;
        else
            headers.emplace(name, value);
    }
    const std::string path = request.url.substr(base.size());
    // A URL equal to the base leaves an empty path, which must become the root.
    const std::string target = path.empty() ? "/" : path;
    httplib::Result result = request.method == "POST"
                                 ? client.Post(target, headers, request.body, contentType)
                                 : client.Get(target, headers);
    if (!result) {
        response.outcome = HttpOutcome::ConnectionError;
        response.error = httplib::to_string(result.error());
        return response;
    }
    response.status = result->status;
    response.body = result->body;
    for (const auto& [name, value] : result->headers)
        response.headers.emplace_back(name, value);
    // A redirect such as 302 counts as success, while 404 becomes Other with the error "status
    // 404".
    response.outcome = result->status < 400 ? HttpOutcome::Success : HttpOutcome::Other;
    if (response.outcome != HttpOutcome::Success)
        response.error = "status " + std::to_string(result->status);
    return response;
}

Operation<HttpResponse> LoopbackHttpClient::send(HttpRequest request) {
    requests_.push_back(request.method + " " + request.url);
    HttpResponse response = forward(baseUrl_, request);
    if (!frameHook_.connected())
        return Operation<HttpResponse>::succeeded(std::move(response));
    Ready ready{std::move(response), {}};
    auto operation = ready.promise.operation();
    ready_.push_back(std::move(ready));
    return operation;
}

void LoopbackHttpClient::deliver() {
    // Emptied first, since resolving a promise may run code that sends again; that reply then
    // waits for the next run instead of changing the deque being walked.
    auto due = std::move(ready_);
    ready_.clear();
    for (auto& r : due)
        r.promise.resolve(std::move(r.response));
}

} // namespace tromo::testing
