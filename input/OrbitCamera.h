#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Tween.h"

namespace tromo {

// Orbits this camera around a target with one finger and moves it nearer or farther with two (spreading
// the fingers moves it closer), always looking at the target. Touches are ignored while a popup is open.
class OrbitCamera : public platform::Component {
    TROMO_COMPONENT(OrbitCamera)
public:
    platform::Ref<platform::Transform> target;
    float RotateSpeed = 360;
    float zoomSpeed = 0.1f;
    platform::Vector2 prevPos{};
    platform::Vector2 posDelta{};
    int currentFingerId = -1;
    float preZoomDistance = 0;

protected:
    void LateUpdate() override;

private:
    void rotateAround(platform::Vector3 centre, platform::Vector3 axis, float degrees);

    platform::Tween zoomTween_;
    platform::Vector3 zoomGoal_{};
};

} // namespace tromo
