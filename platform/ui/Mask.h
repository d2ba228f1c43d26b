#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// Clips the object's children to its rectangle, for drawing and for pointer hits alike, so that rows
// scrolled out of a list's viewport can be neither seen nor pressed. With showMaskGraphic false the
// object's own graphic is not drawn, though it still takes hits.
class Mask : public Component {
    TROMO_COMPONENT(Mask)
public:
    bool showMaskGraphic = true;
};

} // namespace tromo::platform
