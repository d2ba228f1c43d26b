/*
 * Looks up reply headers without regard to case, and turns a failed reply into an Error whose
 * message is filled in when the reply brought none.
 */
#include "platform/net/HttpClient.h"

#include <strings.h>

namespace tromo::platform {

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [n, value] : headers) {
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), name.size()) == 0) return value;
    }
    return {};
}

Error HttpResponse::failure() const {
    const bool noAnswer = outcome == HttpOutcome::ConnectionError;
    std::string message = error;
    // Status 503 with no error text becomes "HTTP 503".
    if (message.empty()) message = noAnswer ? "no answer" : "HTTP " + std::to_string(status);
    return Error::of(noAnswer ? Error::Kind::Connection : Error::Kind::Service, std::move(message));
}

} // namespace tromo::platform
