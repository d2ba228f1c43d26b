#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tromo::platform {

// The value of an operation that only reports completion.
struct Done {};

// An asynchronous result that completes on the main thread: a content load, a reply, a service call.
// Copies share one state. Continuations run when it completes, or at once if it already has.
template <class T>
class Operation {
    struct State {
        bool done = false;
        std::optional<T> value;
        std::string error;
        std::vector<std::function<void()>> continuations;
    };

public:
    Operation() = default; // an invalid operation: never completes

    static Operation succeeded(T value) {
        Operation op(std::make_shared<State>());
        op.state_->done = true;
        op.state_->value = std::move(value);
        return op;
    }
    static Operation failed(std::string error) {
        Operation op(std::make_shared<State>());
        op.state_->done = true;
        op.state_->error = std::move(error);
        return op;
    }

    bool isValid() const { return state_ != nullptr; }
    bool isDone() const { return state_ && state_->done; }
    bool succeeded() const { return isDone() && state_->value.has_value(); }
    bool failed() const { return isDone() && !state_->value.has_value(); }
    const T& value() const { return *state_->value; }
    T* valueOrNull() const { return succeeded() ? &*state_->value : nullptr; }
    const std::string& error() const {
        static const std::string none;
        return state_ ? state_->error : none;
    }

    void then(std::function<void(const Operation&)> continuation) const {
        if (!state_) return;
        if (state_->done) {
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

    void resolve(T value) {
        if (!isPending()) return;
        operation_.state_->value = std::move(value);
        finish();
    }
    void reject(std::string error) {
        if (!isPending()) return;
        operation_.state_->error = std::move(error);
        finish();
    }

private:
    void finish() {
        auto state = operation_.state_;
        state->done = true;
        auto continuations = std::move(state->continuations);
        for (auto& c : continuations) c();
    }
    Operation<T> operation_;
};

} // namespace tromo::platform
