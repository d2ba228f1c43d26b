#pragma once

#include "platform/engine/Engine.h"

namespace tromo::platform {

// Long-lived managers take their static slot when they wake and keep their object across scene
// changes. The slot is a Ref, so it reads as empty once the manager is gone.
template <class T>
void claimManagerInstance(Ref<T>& slot, T& self) {
    slot = &self;
    Engine::current().DontDestroyOnLoad(self.gameObject());
}

} // namespace tromo::platform
