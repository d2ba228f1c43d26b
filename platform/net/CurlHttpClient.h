#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/net/HttpClient.h"

namespace tromo::platform {

// HTTP over libcurl's multi interface, driven by the frame loop: each frame's completion phase moves
// every transfer forward and completes the ones that have ended. There is no thread of its own.
//
// The headless front end runs frames on a virtual clock far faster than the network answers, so it
// asks the client to let a frame wait for the network: while transfers are in flight, a frame spends
// up to `waitWhileBusyMs` of real time moving them forward. A front end with real frames passes 0.
class CurlHttpClient final : public HttpClient {
public:
    struct Options {
        int waitWhileBusyMs = 0;
    };

    // Needs the running engine, whose frames drive it.
    explicit CurlHttpClient(Options options);
    CurlHttpClient() : CurlHttpClient(Options{}) {}
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    Operation<HttpResponse> send(HttpRequest request) override;
    std::size_t inFlight() const { return transfers_.size(); }
    // Moves the transfers forward and completes the finished ones; the frame loop calls it.
    void poll();

private:
    struct Transfer;
    void finish(Transfer& transfer, int result);

    Options options_;
    void* multi_ = nullptr; // CURLM*, kept out of this header so that callers never see curl's
    std::vector<std::unique_ptr<Transfer>> transfers_;
    Subscription frameHook_;
};

} // namespace tromo::platform
