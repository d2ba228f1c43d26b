#pragma once

#include "input/DragToRotate.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

#include <optional>

namespace tromo::platform {
class Transform;
}

namespace tromo {

class TesselonRotateAndZoom;

// The tile model of the details: one finger turns it, two pinch the camera nearer or farther within
// limits, and let go it settles on its front or its back face. The flip buttons turn it over. Its first
// two images below it are its faces, front then back.
class RosterInfoTileRotate : public DragToRotate {
    TROMO_COMPONENT(RosterInfoTileRotate)
public:
    platform::Ref<TesselonRotateAndZoom> dragingHandler;
    bool hasSnapRot = true;
    // The camera looking at the model; it moves along its local z to zoom.
    platform::Ref<platform::Transform> currentCamera;
    std::optional<float> preZoomDistance;
    platform::Event<float> onZoom;
    float minZoom = 1;
    float maxZoom = 2;
    float DefaultDistance = -10;
    float minDistance = -10;
    float maxDistance = -5;
    bool isFlipped = false;
    bool isFlipping = false;

    static constexpr float kTurnSeconds = 0.2f;

    void FlipFromLeft();
    void FlipFromRight();

    // One pinch step: the fingers are `distance` pixels apart this frame. The camera moves by the change
    // since the previous step, kept within [minDistance, maxDistance].
    void pinchTo(float distance);
    // Settles the model on the nearer face, as when a finger lets go.
    void snap();

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void updateRotation() override;

private:
    float heading() const;
    void turnTo(platform::Vector3 euler);
    void moveCameraTo(float z);

    platform::Tween turn_, cameraMove_;
};

} // namespace tromo
