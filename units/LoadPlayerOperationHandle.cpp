/*
 * Tracks which objects use a load as a list of references without duplicates, so one removeUser
 * undoes any number of addUser calls.
 */
#include "units/LoadPlayerOperationHandle.h"

#include <algorithm>

namespace tromo {

bool LoadPlayerOperationHandle::hasUsers() const {
    return std::any_of(refObjects.begin(), refObjects.end(), [](auto& r) { return r.alive(); });
}

bool LoadPlayerOperationHandle::isUsedBy(const platform::Object& object) const {
    return std::any_of(refObjects.begin(), refObjects.end(), [&](auto& r) { return r.get() == &object; });
}

void LoadPlayerOperationHandle::addUser(platform::Object& object) {
    if (!isUsedBy(object))
        refObjects.emplace_back(&object);
}

void LoadPlayerOperationHandle::removeUser(const platform::Object& object) {
    // Dead references are dropped along with the given object, which keeps them from piling up.
    std::erase_if(refObjects, [&](auto& r) { return !r.alive() || r.get() == &object; });
}

} // namespace tromo
