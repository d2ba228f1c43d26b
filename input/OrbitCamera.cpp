#include "input/OrbitCamera.h"

#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/tween/TransformTweens.h"

namespace tromo {

using namespace platform;

void OrbitCamera::bind(TypeBuilder<OrbitCamera>& b) {
    b.TROMO_FIELD(target).TROMO_FIELD(RotateSpeed).TROMO_FIELD(zoomSpeed);
}

void OrbitCamera::rotateAround(Vector3 centre, Vector3 axis, float degrees) {
    if (degrees == 0)
        return;
    const Quaternion spin = Quaternion::AngleAxis(degrees, axis);
    Transform& self = transform();
    self.setPosition(centre + spin * (self.position() - centre));
    self.setRotation(spin * self.rotation());
}

// NOTE: Runs after every Update, so that it looks at where the target ended up this frame.
void OrbitCamera::LateUpdate() {
    Transform* centre = target.get();
    if (!centre)
        return;
    if (!Utils::hasPopup()) {
        const int count = Input::touchCount();
        if (count == 1) {
            const Touch touch = Input::GetTouch(0);
            if (currentFingerId == -1) {
                currentFingerId = touch.fingerId;
                prevPos = touch.position;
            }
            if (touch.fingerId == currentFingerId) {
                posDelta = touch.position - prevPos;
                rotateAround(centre->position(), Vector3::up(),
                             posDelta.x / static_cast<float>(Screen::width()) * RotateSpeed);
                rotateAround(centre->position(), Vector3::right(),
                             -posDelta.y / static_cast<float>(Screen::height()) * RotateSpeed);
                prevPos = touch.position;
            }
        } else if (count >= 2) {
            const float distance = (Input::GetTouch(0).position - Input::GetTouch(1).position).magnitude();
            // NOTE: A pinch moves the camera every frame. Each new move aims on from where the last one was
            // heading and replaces it, so that the moves add up instead of the latest cutting the earlier
            // ones short; a frame in which the fingers kept their distance leaves the move running.
            if (preZoomDistance != 0 && distance != preZoomDistance) {
                const Vector3 from = zoomTween_.isActive() ? zoomGoal_ : transform().position();
                zoomGoal_ = from + transform().forward() * (zoomSpeed * (distance - preZoomDistance));
                zoomTween_.Kill();
                zoomTween_ = DOMove(transform(), zoomGoal_, 0.2f);
            }
            preZoomDistance = distance;
        } else {
            currentFingerId = -1;
            preZoomDistance = 0;
        }
    }
    transform().LookAt(centre->position(), Vector3::up());
}

} // namespace tromo
