#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Keeps this object turned towards the main camera, every frame.
class LookAtCamera : public platform::Component {
    TROMO_COMPONENT(LookAtCamera)
protected:
    void Update() override;
};

} // namespace tromo
