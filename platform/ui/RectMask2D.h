#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// Clips the object's children to its rectangle, like a Mask, without a graphic of its own.
class RectMask2D : public Component {
    TROMO_COMPONENT(RectMask2D)
};

} // namespace tromo::platform
