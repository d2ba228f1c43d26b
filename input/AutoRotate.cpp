/*
 * Each frame adds speed times the frame time to the angle, so the rate does not depend on the
 * frame rate, then places the object over its target if one is set.
 */
#include "input/AutoRotate.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace tromo {

using namespace platform;

void AutoRotate::bind(TypeBuilder<AutoRotate>& b) {
    b.TROMO_FIELD(speed).TROMO_FIELD(height).TROMO_FIELD(target);
}

void AutoRotate::Update() {
    Vector3 angles = transform().localEulerAngles();
    angles.y += speed * Engine::current().clock().deltaTime;
    // Keeps the angle from growing without end: 359.5 plus 1 becomes 0.5.
    if (angles.y > 360)
        angles.y -= 360;
    transform().setLocalEulerAngles(angles);
    if (const Transform* t = target.get())
        transform().localPosition = {t->localPosition.x, height, t->localPosition.z};
}

} // namespace tromo
