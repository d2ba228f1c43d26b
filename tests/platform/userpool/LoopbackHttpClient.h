#pragma once

#include "platform/engine/Event.h"
#include "platform/net/HttpClient.h"

#include <deque>
#include <string>
#include <vector>

namespace tromo::testing {

// The HTTP client of integration tests against an in-process stand-in server: requests whose URL
// starts with the server's address go to it for real (over loopback, one at a time), and the reply is
// handed over in the next frame, as the real client would. Any other URL ends as a connection error
// at once, so that a test never reaches a service running elsewhere on the machine. Without a running
// engine, replies are handed over at once.
class LoopbackHttpClient final : public platform::HttpClient {
public:
    explicit LoopbackHttpClient(std::string baseUrl);
    ~LoopbackHttpClient() override;

    platform::Operation<platform::HttpResponse> send(platform::HttpRequest request) override;

    // Sends the request to the server at `baseUrl` now and waits for the reply; a request for any other
    // address is a connection error. For the scripted client's handlers of tests that run the whole app.
    static platform::HttpResponse forward(const std::string& baseUrl, const platform::HttpRequest& request);

    // Every request made so far: method and URL only, never headers or bodies.
    const std::vector<std::string>& requests() const { return requests_; }
    std::size_t countRequests(std::string_view urlFragment) const;

private:
    void deliver();

    struct Ready {
        platform::HttpResponse response;
        platform::Promise<platform::HttpResponse> promise;
    };
    std::string baseUrl_;
    std::vector<std::string> requests_;
    std::deque<Ready> ready_;
    platform::Subscription frameHook_;
};

} // namespace tromo::testing
