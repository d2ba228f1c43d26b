#pragma once

#include <cstdint>
#include <vector>

namespace tromo::platform {

// Versioned id of a live engine object: the slot index and the generation the slot had when the object
// took it. A handle whose generation no longer matches its slot names an object that has died.
struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 never names a live object
    friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

class Object;

// Maps handles to live objects. Objects enter it when constructed and leave it when destroyed.
class ObjectRegistry {
public:
    static ObjectRegistry& instance();

    ObjectHandle add(Object* object);
    void remove(ObjectHandle handle);
    Object* find(ObjectHandle handle) const {
        if (handle.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[handle.index];
        return slot.generation == handle.generation ? slot.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
};

// Base of everything a Ref<T> can point at: game objects and components.
class Object {
public:
    Object() : handle_(ObjectRegistry::instance().add(this)) {}
    virtual ~Object() { ObjectRegistry::instance().remove(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle handle() const { return handle_; }

private:
    ObjectHandle handle_;
};

} // namespace tromo::platform
