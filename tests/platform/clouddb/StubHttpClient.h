#pragma once

#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tromo::testing {

// An HTTP client for unit tests: a function answers each request, and the answer arrives in the next
// frame on the main thread, as the real client's would. Every request is kept for inspection.
class StubHttpClient final : public platform::HttpClient {
public:
    using Handler = std::function<platform::HttpResponse(const platform::HttpRequest&)>;

    // Needs the running engine, whose frames deliver the answers.
    explicit StubHttpClient(Handler handler) : handler_(std::move(handler)) {
        frameHook_ =
            platform::Engine::current().onPhase(platform::FramePhase::Completions, [this] { deliver(); });
    }

    platform::Operation<platform::HttpResponse> send(platform::HttpRequest request) override {
        requests.push_back(request);
        platform::Promise<platform::HttpResponse> promise;
        pending_.emplace_back(handler_(request), promise);
        return promise.operation();
    }

    std::vector<platform::HttpRequest> requests;

    static platform::HttpResponse ok(std::string body) {
        platform::HttpResponse r;
        r.outcome = platform::HttpOutcome::Success;
        r.status = 200;
        r.body = std::move(body);
        return r;
    }
    static platform::HttpResponse status(long code, std::string body = {}) {
        platform::HttpResponse r;
        r.outcome = code < 400 ? platform::HttpOutcome::Success : platform::HttpOutcome::Other;
        r.status = code;
        r.body = std::move(body);
        return r;
    }
    static platform::HttpResponse unreachable() {
        platform::HttpResponse r;
        r.outcome = platform::HttpOutcome::ConnectionError;
        r.error = "could not connect";
        return r;
    }

private:
    void deliver() {
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& [response, promise] : due)
            promise.resolve(response);
    }

    Handler handler_;
    std::vector<std::pair<platform::HttpResponse, platform::Promise<platform::HttpResponse>>> pending_;
    platform::Subscription frameHook_;
};

} // namespace tromo::testing
