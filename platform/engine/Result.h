#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tromo::platform {

// Why an operation failed, in words safe for the log: never a token, a password or a reply body.
struct Error {
    enum class Kind {
        Connection, // no answer: unreachable host, unresolved name, time-out
        Service,    // the other side refused the request; `type` names its reason
        BadData,    // input that is not what it must be: damaged file, wrong JSON type, absurd size
        NotFound,   // a file, device, key or record that does not exist
        Refused,    // a permission the user or the system did not give
        Client,     // something this side cannot do
    };
    Kind kind = Kind::Client;
    std::string type;    // a short machine-readable name of the reason, may be empty
    std::string message; // what the user may be shown
    std::string detail;  // more for the log

    static Error of(Kind kind, std::string message, std::string detail = {}) {
        return Error{kind, {}, std::move(message), std::move(detail)};
    }
    static Error connection(std::string message) { return of(Kind::Connection, std::move(message)); }
    static Error badData(std::string message) { return of(Kind::BadData, std::move(message)); }
    static Error notFound(std::string message) { return of(Kind::NotFound, std::move(message)); }
    static Error client(std::string message) { return of(Kind::Client, std::move(message)); }

    // The same error with what was being done in front of its message: "reading Events: timed out".
    Error within(std::string_view what) const {
        Error outer = *this;
        outer.message = std::string(what) + ": " + message;
        return outer;
    }

    // "type: message (detail)", for the log.
    std::string describe() const {
        std::string line = type.empty() ? message : type + ": " + message;
        if (!detail.empty())
            line += " (" + detail + ")";
        return line;
    }
};

// A value, or why there is none.
template <class T>
class Result {
public:
    Result(T value) : outcome_(std::move(value)) {}
    Result(Error error) : outcome_(std::move(error)) {}

    bool ok() const { return outcome_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // The value; only when ok().
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const T& value() const& { return std::get<0>(outcome_); }
    T& value() & { return std::get<0>(outcome_); }
    T&& value() && { return std::get<0>(std::move(outcome_)); }
    const Error& error() const { return std::get<1>(outcome_); }

private:
    std::variant<T, Error> outcome_;
};

} // namespace tromo::platform
