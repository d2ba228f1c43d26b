/*
 * Turns the object by how far one tracked finger moved since the last handled frame. The finger is
 * adopted on the first touch and forgotten once no touches remain.
 */
#include "input/DragToRotate.h"

#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"

namespace tromo {

using namespace platform;

void DragToRotate::bind(TypeBuilder<DragToRotate>& b) {
    b.TROMO_FIELD(RotateSpeed).TROMO_FIELD(swapAxis);
}

void DragToRotate::Update() {
    if (Utils::hasPopup())
        return;
    updateRotation();
}

void DragToRotate::updateRotation() {
    if (Input::touchCount() == 0) {
        currentFingerId = -1;
        return;
    }
    const Touch touch = Input::GetTouch(0);
    if (currentFingerId == -1) {
        currentFingerId = touch.fingerId;
        // Starting from the touch itself makes the first delta zero, so the object does not jump.
        prevPos = touch.position;
    }
    if (touch.fingerId != currentFingerId)
        return;
    posDelta = touch.position - prevPos;
    const float share = swapAxis ? posDelta.y / static_cast<float>(Screen::height())
                                 : posDelta.x / static_cast<float>(Screen::width());
    // At 360 degrees, 108 pixels on a 1080-pixel width is a share of 0.1, hence -36 degrees.
    const float angle = -RotateSpeed * share;
    if (angle != 0)
        transform().setRotation(Quaternion::AngleAxis(angle, Vector3::up()) * transform().rotation());
    prevPos = touch.position;
}

} // namespace tromo
