#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tromo::platform {

// Why a user-pool call failed.
struct UserPoolError {
    enum class Kind {
        // The service refused the request; `type` is its exception name (NotAuthorizedException, ...).
        Service,
        // No answer at all: the host is unreachable, the name unresolved, the time-out passed.
        Connection,
        // An answer that is not the protocol's: not JSON, not an object, a member missing.
        BadReply,
        // Something this client cannot do: no HTTP client, a sign-in step it does not support.
        Client,
    };
    Kind kind = Kind::Service;
    // The service's exception name, or one of ours for the other kinds ("ConnectionError",
    // "InvalidReply", "ClientError", "UnsupportedChallenge").
    std::string type;
    // What the user may be shown, as the service worded it.
    std::string message;
    // More for the log: never a token, a password or a reply body.
    std::string detail;

    // "Type: message (detail)", for the log.
    std::string describe() const {
        std::string line = type.empty() ? message : type + ": " + message;
        if (!detail.empty())
            line += " (" + detail + ")";
        return line;
    }
};

// The outcome of a user-pool call: its value, or why it failed.
template <class T> class UserPoolResult {
public:
    UserPoolResult(T value) : outcome_(std::move(value)) {}
    UserPoolResult(UserPoolError error) : outcome_(std::move(error)) {}

    bool ok() const { return outcome_.index() == 0; }
    const T& value() const { return std::get<0>(outcome_); }
    T& value() { return std::get<0>(outcome_); }
    const UserPoolError& error() const { return std::get<1>(outcome_); }

private:
    std::variant<T, UserPoolError> outcome_;
};

} // namespace tromo::platform
