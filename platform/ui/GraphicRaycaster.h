#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// Every sorting root takes pointer raycasts; this component exists so that one can be switched off:
// a canvas carrying a disabled GraphicRaycaster is seen but not clickable.
class GraphicRaycaster : public Component {
    TROMO_COMPONENT(GraphicRaycaster)
};

} // namespace tromo::platform
