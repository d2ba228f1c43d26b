#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace tromo::platform {

// What the event system knows about one pointer (a finger, or the mouse) while it is pressed, handed to
// every handler it calls. Positions are screen pixels with the origin at the lower-left corner.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;         // movement since the previous sample of this pointer
    Vector2 pressPosition; // where the press began
    Vector2 scrollDelta;   // for scroll events: positive y is the wheel turned away from the user
    bool dragging = false;
    bool eligibleForClick = false;
    // A handler of the initialise-drag event may clear this to start dragging at once (sliders do).
    bool useDragThreshold = true;

    Ref<GameObject> pointerEnter;    // the object under the pointer at the last sample
    Ref<GameObject> rawPointerPress; // the object the press landed on
    Ref<GameObject> pointerPress;    // the object that handles the press (and the click)
    Ref<GameObject> pointerDrag;     // the object that handles dragging
};

} // namespace tromo::platform
