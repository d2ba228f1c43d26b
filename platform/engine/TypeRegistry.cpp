/*
 * Looks up registered component types, and their fields and methods, by the names used in scene
 * data; an unknown name gives nullptr.
 */
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

// The map's transparent comparator lets a string_view be looked up without building a string.
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const FieldInfo* TypeInfo::field(std::string_view fieldName) const {
    for (auto& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view methodName) const {
    for (auto& m : methods) {
        if (m.name == methodName) return &m;
    }
    return nullptr;
}

} // namespace tromo::platform
