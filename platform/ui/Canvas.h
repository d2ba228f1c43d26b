#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

#include <vector>

namespace tromo::platform {

// The root of a tree of UI objects, drawn over the screen (overlay). A canvas with no canvas above it
// covers the whole screen, whatever its own rectangle says; a nested canvas is laid out like any other
// object. Sorting roots — canvases with no canvas above them, or with overrideSorting — are drawn in
// order of sortingOrder, the later created on top when equal; the rest draw with their sorting root.
class Canvas : public Component {
    TROMO_COMPONENT(Canvas)
public:
    int sortingOrder = 0;
    bool overrideSorting = false;

    Canvas();
    ~Canvas() override;

    // Every canvas that exists, active or not, in creation order. Kept by the canvases themselves, so
    // that drawing and raycasting need not search all components for them.
    static const std::vector<Canvas*>& all();

    // The largest sortingOrder among all canvases, active or not; 0 when there are none. Popups use it
    // to come out on top of everything.
    static int maxSortingOrder();

    // The nearest enabled canvas above this one, or null.
    Canvas* parentCanvas() const;
    bool isRootCanvas() const { return parentCanvas() == nullptr; }
    bool isSortingRoot() const { return overrideSorting || isRootCanvas(); }
    // The topmost canvas of the tree this one is in (itself when it is a root).
    Canvas* rootCanvas();
    // Screen pixels per canvas unit: the root's CanvasScaler factor, 1 without one.
    float scaleFactor() const;
};

} // namespace tromo::platform
