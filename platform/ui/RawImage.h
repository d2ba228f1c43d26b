#pragma once

#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

#include <memory>

namespace tromo::platform {

// A texture made at run time (a camera frame, a video, an off-screen view), drawn over the rectangle.
class RawImage : public Graphic {
    TROMO_COMPONENT(RawImage)
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1}; // the part of the texture shown, in texture fractions
};

} // namespace tromo::platform
