#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Puts this object's canvas above every other canvas each time it is enabled.
class BringCanvasToFrontOnEnable : public platform::Component {
    TROMO_COMPONENT(BringCanvasToFrontOnEnable)
protected:
    void OnEnable() override;
};

} // namespace tromo
