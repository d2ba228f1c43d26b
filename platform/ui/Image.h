#pragma once

#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace tromo::platform {

// A picture from content, named by its content key, stretched over the rectangle, drawn as nine
// slices, or partly filled (progress bars and rings).
class Image : public Graphic {
    TROMO_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::string sprite;
    Type type = Type::Simple;
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void setFillAmount(float amount) { fillAmount = Clamp01(amount); }
};

} // namespace tromo::platform
