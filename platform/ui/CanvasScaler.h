#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// Scales a root canvas with the screen: the canvas is laid out at the reference resolution and
// stretched to the screen, blending between matching the width (0) and the height (1).
class CanvasScaler : public Component {
    TROMO_COMPONENT(CanvasScaler)
public:
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;

    // Screen pixels per canvas unit. The blend happens in log space, so that a screen twice as wide and
    // half as high as the reference gives 1 at a match of one half.
    float scaleFactor() const;
    static float scaleFactorFor(Vector2 screenSize, Vector2 referenceResolution, float matchWidthOrHeight);
};

} // namespace tromo::platform
