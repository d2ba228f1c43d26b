/*
 * Derives a rectangle's size from its parent's current size so that width divided by height equals
 * aspectRatio. Where one side drives the other, only the driven side's sizeDelta is written; the
 * two parent modes also overwrite the anchors and the position.
 */
#include "platform/ui/AspectRatioFitter.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/UiLayout.h"

namespace tromo::platform {

void AspectRatioFitter::apply() {
    RectTransform* rect = gameObject().rectTransform();
    // Written as a negation so that a NaN ratio is turned away along with zero and negative ones.
    if (!rect || aspectMode == AspectMode::None || !(aspectRatio > 0))
        return;
    GameObject* parent = gameObject().parent();
    if (!parent || !parent->rectTransform())
        return;
    const Rect parentRect = uiFrame(*parent->rectTransform()).rect;
    const Vector2 parentSize{parentRect.width, parentRect.height};
    const Vector2 size = rect->sizeIn(parentSize);
    // sizeDelta is what the rectangle adds to its anchors' spread.
    auto deltaFor = [&](float wanted, int axis) {
        const float spread = axis == 0 ? parentSize.x * (rect->anchorMax.x - rect->anchorMin.x)
                                       : parentSize.y * (rect->anchorMax.y - rect->anchorMin.y);
        // In a parent 400 wide, anchors at 0.25 and 0.75 spread 200, so a wanted width of 300
        // needs a delta of 100.
        return wanted - spread;
    };
    switch (aspectMode) {
    case AspectMode::None:
        break;
    case AspectMode::WidthControlsHeight:
        rect->sizeDelta.y = deltaFor(size.x / aspectRatio, 1);
        break;
    case AspectMode::HeightControlsWidth:
        rect->sizeDelta.x = deltaFor(size.y * aspectRatio, 0);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->anchoredPosition = {};
        // Fitting keeps the side along which the parent is relatively shorter; enveloping the other.
        const bool parentWider = parentSize.y * aspectRatio < parentSize.x;
        // For a ratio of 2 in a 300 by 100 parent, fitting gives 200 by 100 (delta -100, 0) and
        // enveloping 300 by 150 (delta 0, 50).
        if (parentWider == (aspectMode == AspectMode::FitInParent)) {
            rect->sizeDelta = {parentSize.y * aspectRatio - parentSize.x, 0};
        } else {
            rect->sizeDelta = {0, parentSize.x / aspectRatio - parentSize.y};
        }
        break;
    }
    }
}

} // namespace tromo::platform
