#pragma once

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "platform/engine/Object.h"

namespace tromo::platform {

// A weak handle to an engine object: reads as null once the object has been destroyed. Use it for every
// reference to an object you do not own ("the popup currently shown, or none").
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? object->handle() : ObjectHandle{}) {}
    Ref(T& object) : handle_(object.handle()) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    T* get() const {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> points at engine objects only");
        return static_cast<T*>(ObjectRegistry::instance().find(handle_));
    }
    T* operator->() const { return get(); }
    // Only for a target known to be alive: a dead one stops the program here rather than at some later
    // use of a null reference. Test with `if (ref)` or use get() where it may be gone.
    T& operator*() const {
        T* target = get();
        if (!target) {
            std::fputs("dereferenced a Ref whose object is gone\n", stderr);
            std::abort();
        }
        return *target;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { handle_ = {}; }

    ObjectHandle handle() const { return handle_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    ObjectHandle handle_;
};

} // namespace tromo::platform
