#pragma once

#include "platform/engine/Transform.h"

namespace tromo::platform {

// The layout box of a UI object: anchors and pivot as fractions of the parent's rectangle, an offset
// of the pivot from the anchor point, and the size beyond the anchors' spread.
class RectTransform : public Transform {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};

    // The rectangle in the parent's rectangle's coordinates, given that rectangle.
    Rect rectIn(Rect parentRect) const;
    // The size as laid out, given the parent's size.
    Vector2 sizeIn(Vector2 parentSize) const;

    void stretchToParent() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {};
        sizeDelta = {};
    }
};

} // namespace tromo::platform
