#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace tromo::platform {

class Canvas;

// Something a canvas draws: a picture, a texture or text. Pointer raycasts hit graphics, so an object
// is pressable where it, or a graphic among its children, is drawn.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplied over `color` when drawn; selectables set it to show their state (pressed, disabled).
    Color tint = Color::white();

    // The colour as drawn: colour times tint, the alpha also times every canvas group above.
    Color effectiveColor() const;
    float effectiveAlpha() const { return effectiveColor().a; }
    // The canvas this graphic is drawn with: the nearest enabled canvas above it, or null.
    Canvas* canvas() const;
};

} // namespace tromo::platform
