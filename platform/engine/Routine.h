/*
 * Lets engine code write multi-frame jobs as coroutines: a Routine owns a coroutine frame, and a
 * RoutineScheduler keeps the started ones as entries. The awaiters connect the two: on co_await
 * they fill a RoutineWait and leave it in the promise of the suspending coroutine, where the
 * holder of its handle can read it. They take frame and time from RoutineScheduler::current(), so
 * a wait is measured against the clock which that scheduler holds at the moment of suspension.
 */
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Operation.h"
#include "platform/engine/Ref.h"

namespace tromo::platform {

class Component;

// Only a number, so copying or dropping a handle does not affect the routine. Id 0 means no
// routine, which is why a default-constructed handle tests false.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// What a suspended routine waits for. Every wait lasts at least until the next frame, except the end of
// the current frame and a child routine that has already finished.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, EndOfFrame, Until, Child };
    Kind kind = Kind::None;
    long suspendedAtFrame = 0;
    // Holds a duration while seconds() builds the wait, and an absolute scheduler time once
    // WaitAwaiter has suspended on it.
    float untilTime = 0;
    std::function<bool()> condition;
    std::uint64_t child = 0;
};

// A multi-frame job written as a C++20 coroutine: `co_await nextFrame()`, `co_await seconds(0.3f)`,
// `co_await until(pred)`, `co_await endOfFrame()`, `co_await someOperation`, `co_await childRoutine()`.
// A routine runs hosted by a component (Component::StartRoutine) and stops with it.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // Calling a routine function runs none of its body. The first resume does, so the Routine
        // can be handed over before any of its code executes.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Staying suspended at the end keeps the frame alive, so the handle can still be asked
        // whether it is done. The frame does not free itself: the owner of the handle must destroy
        // it, exactly once.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    // Emptying the source leaves one owner per frame, so it is not destroyed twice. Declaring the
    // moves also rules out copies.
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Passes ownership to the caller, who must then destroy the frame. This object is left empty
    // and its destructor does nothing.
    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Runs the routines of one engine. Owned by the engine; driven by its frame loop.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler() { clear(); }
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts the routine and runs it up to its first wait.
    RoutineHandle start(Routine routine, Component* host);
    void stop(RoutineHandle handle);
    void stopAll(const Component* host);
    bool isRunning(RoutineHandle handle) const;
    std::size_t runningCount() const;

    void setClock(long frame, float time) {
        frame_ = frame;
        time_ = time;
    }
    void runDue(long frame, float time);
    void runEndOfFrame(long frame);
    void clear();

    // The scheduler running the routine that is executing now.
    static RoutineScheduler* current();
    long frame() const { return frame_; }
    float time() const { return time_; }
    std::uint64_t startChild(Routine routine);
    bool finished(std::uint64_t id) const;

private:
    struct Entry {
        std::uint64_t id = 0;
        std::uint64_t parent = 0;
        Routine::Handle handle;
        Ref<Component> host;
        bool hosted = false;
        bool finished = false;
    };
    bool ready(const Entry& entry, bool endOfFramePass) const;
    void step(Entry& entry);
    void finish(Entry& entry);
    void compact();
    Entry* find(std::uint64_t id) const;

    // Entries sit behind unique_ptr so that an Entry pointer, such as running_, stays valid when
    // the vector grows because a running routine starts another.
    std::vector<std::unique_ptr<Entry>> entries_;
    Entry* running_ = nullptr;
    int passDepth_ = 0;
    long frame_ = 0;
    float time_ = 0;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        // The frame is stamped at suspension, not when the awaiter is built. Without a current
        // scheduler it is 0.
        wait.suspendedAtFrame = RoutineScheduler::current() ? RoutineScheduler::current()->frame() : 0;
        // Turns the duration into a deadline: seconds(0.3f) awaited at time 2.0 gives untilTime
        // 2.3.
        if (wait.kind == RoutineWait::Kind::Seconds && RoutineScheduler::current())
            wait.untilTime += RoutineScheduler::current()->time();
        h.promise().wait = std::move(wait);
    }
    void await_resume() const noexcept {}
};

struct ChildAwaiter {
    Routine child;
    std::uint64_t id = 0;
    bool await_ready() const noexcept { return false; }
    // Starts the child and decides whether the parent waits. Returning false resumes the parent at
    // once, so a child that is already finished after startChild costs no frame; otherwise the
    // parent's promise records the child's id to wait for.
    bool await_suspend(Routine::Handle h) {
        RoutineScheduler* scheduler = RoutineScheduler::current();
        if (!scheduler) return false;
        id = scheduler->startChild(std::move(child));
        if (scheduler->finished(id)) return false;
        RoutineWait wait;
        wait.kind = RoutineWait::Kind::Child;
        wait.child = id;
        wait.suspendedAtFrame = scheduler->frame();
        h.promise().wait = std::move(wait);
        return true;
    }
    void await_resume() const noexcept {}
};

template <class T>
struct OperationAwaiter {
    Operation<T> operation;
    // An operation that is done or not valid is not waited for; the routine goes straight on to
    // await_resume.
    bool await_ready() const noexcept { return operation.isDone() || !operation.isValid(); }
    void await_suspend(Routine::Handle h) {
        RoutineWait wait;
        wait.kind = RoutineWait::Kind::Until;
        // The condition keeps its own copy of the operation, so it does not depend on this
        // awaiter's lifetime.
        wait.condition = [op = operation] { return op.isDone(); };
        wait.suspendedAtFrame = RoutineScheduler::current() ? RoutineScheduler::current()->frame() : 0;
        h.promise().wait = std::move(wait);
    }
    // The awaiting routine gets the Result, failure included, and has to check it itself.
    Result<T> await_resume() const { return operation.result(); }
};
} // namespace detail

inline detail::WaitAwaiter nextFrame() { return {{RoutineWait::Kind::NextFrame}}; }
inline detail::WaitAwaiter endOfFrame() { return {{RoutineWait::Kind::EndOfFrame}}; }
inline detail::WaitAwaiter seconds(float s) {
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::Seconds;
    wait.untilTime = s;
    return {std::move(wait)};
}
inline detail::WaitAwaiter until(std::function<bool()> condition) {
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::Until;
    wait.condition = std::move(condition);
    return {std::move(wait)};
}
// Takes the child as an rvalue because awaiting it gives up its ownership; a named Routine needs
// std::move.
inline detail::ChildAwaiter operator co_await(Routine&& child) { return {std::move(child)}; }
template <class T>
detail::OperationAwaiter<T> operator co_await(const Operation<T>& operation) {
    return {operation};
}

} // namespace tromo::platform
