#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"

namespace tromo::platform {

// Ends a listener's connection when dropped. Keep subscriptions as members so that the owner's
// destruction disconnects it.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Subscription(Subscription&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset() {
        if (disconnect_) std::exchange(disconnect_, {})();
    }
    bool connected() const { return static_cast<bool>(disconnect_); }

private:
    std::function<void()> disconnect_;
};

// A multicast notification. Listeners added or removed while it is being raised take effect for the
// next raise; a listener removed during a raise is not called afterwards.
template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Subscription subscribe(std::function<void(Args...)> listener) {
        const std::uint64_t id = core_->add(std::move(listener));
        return Subscription([weak = std::weak_ptr<Core>(core_), id] {
            if (auto core = weak.lock()) core->remove(id);
        });
    }

    // A listener owned by the event itself and called only while its target lives: the bindings that
    // scene data makes from a button to a component's method.
    void addPersistent(Ref<Object> target, std::function<void()> call) {
        core_->add([target, call = std::move(call)](Args...) {
            if (target) call();
        });
    }

    void invoke(Args... args) {
        auto core = core_; // a listener may destroy the owner of this event
        ++core->depth;
        const std::size_t count = core->listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A copy, because a listener that subscribes another may move the list under our feet.
            if (auto fn = core->listeners[i].fn) fn(args...);
        }
        if (--core->depth == 0) core->compact();
    }

    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (auto& l : core_->listeners) n += l.fn ? 1 : 0;
        return n;
    }

private:
    struct Listener {
        std::uint64_t id;
        std::function<void(Args...)> fn;
    };
    struct Core {
        std::vector<Listener> listeners;
        std::uint64_t nextId = 1;
        int depth = 0;

        std::uint64_t add(std::function<void(Args...)> fn) {
            listeners.push_back({nextId, std::move(fn)});
            return nextId++;
        }
        void remove(std::uint64_t id) {
            for (auto& l : listeners) {
                if (l.id == id) l.fn = nullptr;
            }
            if (depth == 0) compact();
        }
        void compact() {
            std::erase_if(listeners, [](const Listener& l) { return !l.fn; });
        }
    };
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

} // namespace tromo::platform
