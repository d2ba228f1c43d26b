#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// Keeps the object's rectangle at a width-to-height ratio, applied after every Update: one side follows
// the other, or the rectangle fits inside (or covers) its parent, centred.
class AspectRatioFitter : public Component {
    TROMO_COMPONENT(AspectRatioFitter)
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

    // Applies the mode now.
    void apply();

protected:
    void OnEnable() override { apply(); }
    void LateUpdate() override { apply(); }
};

} // namespace tromo::platform
