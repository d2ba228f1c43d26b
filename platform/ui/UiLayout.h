#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"

#include <optional>
#include <vector>

namespace tromo::platform {

class Canvas;
class Graphic;

// Where a UI object sits: its rectangle in layout units (the units of its root canvas, before the
// canvas scaler and the objects' scales), and the map from those units to screen pixels. Everything is
// computed on demand from the parent chain, so nothing goes stale when a layout changes.
struct UiFrame {
    Rect rect;
    Vector2 origin{}; // screen = origin + point * scale
    Vector2 scale{1, 1};

    Vector2 toScreen(Vector2 point) const { return origin + point * scale; }
    Rect toScreen(Rect r) const;
    Vector2 fromScreen(Vector2 screenPoint) const;
    Rect screenRect() const { return toScreen(rect); }
};

// The frame of a root canvas: the whole screen, divided by its scaler's factor.
UiFrame canvasFrame(const Canvas& rootCanvas);
// The frame of `child` inside its parent's frame. The child's scale applies around its pivot.
UiFrame childFrame(const UiFrame& parent, const RectTransform& child);
// The frame of any UI object, through its parents up to its root canvas. Objects under no canvas are
// laid out in the screen rectangle at one unit per pixel.
UiFrame uiFrame(const RectTransform& rect);

// The object's rectangle in screen pixels (origin at the lower-left corner).
Rect screenRect(const RectTransform& rect);
// A screen point in the object's own units, relative to its pivot.
Vector2 screenToLocal(const RectTransform& rect, Vector2 screenPoint);
// The overlap of two rectangles (empty, at a's corner, when they do not meet).
Rect intersectRects(Rect a, Rect b);

// One graphic as the canvases draw it. The list runs from back to front; a pointer raycast walks it
// from front to back, so what is seen on top is what is pressed.
struct UiDrawItem {
    Graphic* graphic = nullptr;
    Canvas* sortingRoot = nullptr;
    Rect rect;                // screen pixels
    std::optional<Rect> clip; // screen pixels, from masks above
    float groupAlpha = 1;     // the canvas groups' alphas multiplied
    bool blocksRaycasts = true;
    bool visible = true; // false for the graphic of a mask that hides it
};

// Every active, enabled graphic under an active canvas, in draw order: sorting roots by sortingOrder
// (the later created on top when equal), and within one depth-first, later siblings on top.
std::vector<UiDrawItem> collectUiDrawList();

} // namespace tromo::platform
