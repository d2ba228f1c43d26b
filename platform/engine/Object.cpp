/*
 * Gives live objects a slot and recycles slots after removal, raising the generation both times: a
 * first tenant gets 1, removal makes it 2, the next tenant gets 3.
 */
#include "platform/engine/Object.h"

namespace tromo::platform {

ObjectRegistry& ObjectRegistry::instance() {
    static ObjectRegistry registry;
    return registry;
}

ObjectHandle ObjectRegistry::add(Object* object) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.object = object;
    ++slot.generation;
    // Zero is skipped on wrap-around because it marks an empty handle.
    if (slot.generation == 0) slot.generation = 1;
    return {index, slot.generation};
}

void ObjectRegistry::remove(ObjectHandle handle) {
    // Ignoring stale handles keeps a slot from entering freeSlots_ twice.
    if (find(handle) == nullptr) return;
    Slot& slot = slots_[handle.index];
    slot.object = nullptr;
    ++slot.generation; // stale handles stop matching at once
    if (slot.generation == 0) slot.generation = 1;
    freeSlots_.push_back(handle.index);
}

} // namespace tromo::platform
