#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Spins this object about the world's vertical axis with one finger anywhere on the screen: a swipe
// across the whole width is one full turn. Touches are ignored while a popup is open.
class DragToRotate : public platform::Component {
    TROMO_COMPONENT(DragToRotate)
public:
    int currentFingerId = -1;
    float RotateSpeed = 360; // degrees per screen width
    platform::Vector2 prevPos{};
    platform::Vector2 posDelta{}; // the last finger movement, pixels
    bool swapAxis = false;        // follow the finger's vertical movement instead (landscape AR)

protected:
    void Update() override;
    // One frame of finger tracking and turning; the tile-detail rotator replaces it.
    virtual void updateRotation();
};

} // namespace tromo
