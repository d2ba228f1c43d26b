#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

#include <string>

namespace tromo::platform {

// A line of text in the 3D world (a level's name over a figure, the count on a badge): drawn centred on
// its object, always turned to the camera and upright, `characterSize` world units high, so it shrinks
// with distance like the solids around it.
class TextMesh : public Component {
    TROMO_COMPONENT(TextMesh)
public:
    std::string text;
    Color color = Color::white();
    float characterSize = 0.2f; // world units from the top of a line to its bottom
    std::string font = "DejaVuSans";
    bool bold = true;
};

} // namespace tromo::platform
