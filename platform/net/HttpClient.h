#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Operation.h"

namespace tromo::platform {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutSeconds = 30;
    // A transfer that moves less than kStalledBytesPerSecond for this many seconds running (the line
    // went dead, the other side stopped sending) is abandoned as a connection error, well before the
    // time-out would end it. 0: only the time-out ends a transfer. Meant for downloads, whose bytes
    // keep coming once they flow; a reply that a server takes long to work out would trip it.
    int stallSeconds = 0;
    static constexpr long kStalledBytesPerSecond = 1024;
    // When set, the reply body is handed over piece by piece as it arrives (on the main thread) instead
    // of being kept in HttpResponse::body. Returning false ends the transfer; its outcome is then Other.
    std::function<bool(std::string_view chunk)> onBody;
};

// How a request ended: an answer with a status below 400; no answer at all (unreachable host, name not
// resolved, time-out); or anything else (an error status, a broken reply).
enum class HttpOutcome { Success, ConnectionError, Other };

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::Other;
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // What went wrong, for the log; empty on success. Never holds request headers.
    std::string error;

    bool succeeded() const { return outcome == HttpOutcome::Success; }
    // The first reply header of that name, compared without case; empty when there is none.
    std::string header(std::string_view name) const;
    // Why it failed, as an error: of kind Connection when no answer came, else Service.
    Error failure() const;
};

// Sends requests and completes their operations on the main thread, in a later frame.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual Operation<HttpResponse> send(HttpRequest request) = 0;
};

} // namespace tromo::platform
