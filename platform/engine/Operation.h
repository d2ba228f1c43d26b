#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/Result.h"

namespace tromo::platform {

// The value of an operation that only reports completion.
struct Done {};

// An asynchronous result that completes on the main thread: a content load, a reply, a service call.
// Copies share one state. Continuations run when it completes, or at once if it already has. It ends
// with a Result: its value, or an Error saying why; awaiting it in a routine gives that Result back.
template <class T>
class Operation {
    struct State {
        std::optional<Result<T>> outcome;
        std::vector<std::function<void()>> continuations;
    };

public:
    Operation() = default; // an invalid operation: never completes

    static Operation succeeded(T value) {
        Operation op(std::make_shared<State>());
        op.state_->outcome.emplace(std::move(value));
        return op;
    }
    static Operation failed(Error error) {
        Operation op(std::make_shared<State>());
        op.state_->outcome.emplace(std::move(error));
        return op;
    }

    bool isValid() const { return state_ != nullptr; }
    bool isDone() const { return state_ && state_->outcome.has_value(); }
    bool succeeded() const { return isDone() && state_->outcome->ok(); }
    bool failed() const { return isDone() && !state_->outcome->ok(); }
    // The value; only when it succeeded.
    const T& value() const { return state_->outcome->value(); }
    T* valueOrNull() const { return succeeded() ? &state_->outcome->value() : nullptr; }
    // Why it failed; an empty error while it has not failed.
    const Error& error() const {
        static const Error none;
        return failed() ? state_->outcome->error() : none;
    }
    // The outcome; an invalid or unfinished operation reads as a failure saying so.
    Result<T> result() const {
        if (isDone()) return *state_->outcome;
        return Error::of(Error::Kind::Client, isValid() ? "the operation has not finished" : "no operation");
    }

    void then(std::function<void(const Operation&)> continuation) const {
        if (!state_) return;
        if (isDone()) {
            continuation(*this);
            return;
        }
        state_->continuations.push_back([self = *this, continuation = std::move(continuation)] { continuation(self); });
    }

private:
    template <class>
    friend class Promise;
    explicit Operation(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// The completing side of an operation. Completing twice is ignored: the first outcome stands.
template <class T>
class Promise {
public:
    Promise() : operation_(std::make_shared<typename Operation<T>::State>()) {}

    Operation<T> operation() const { return operation_; }
    bool isPending() const { return !operation_.isDone(); }

    void resolve(T value) { settle(Result<T>(std::move(value))); }
    void reject(Error error) { settle(Result<T>(std::move(error))); }
    void settle(Result<T> outcome) {
        if (!isPending()) return;
        auto state = operation_.state_;
        state->outcome.emplace(std::move(outcome));
        auto continuations = std::move(state->continuations);
        for (auto& c : continuations) c();
    }

private:
    Operation<T> operation_;
};

} // namespace tromo::platform
