/*
 * Works out a graphic's drawn colour and its canvas from its own fields and the objects above it.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

namespace tromo::platform {

Color Graphic::effectiveColor() const {
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    c.a *= CanvasGroup::effectOn(gameObject()).alpha;
    return c;
}

Canvas* Graphic::canvas() const {
    // The search starts at the graphic's own object and passes over disabled canvases.
    for (GameObject* o = &gameObject(); o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>(); c && c->enabled())
            return c;
    }
    return nullptr;
}

} // namespace tromo::platform
