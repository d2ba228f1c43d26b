#include "roster_ui/RosterInfoTileRotate.h"

#include "audio/AudioManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Image.h"
#include "roster_ui/TesselonRotateAndZoom.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tromo {

using namespace platform;

namespace {
constexpr Vector3 kFront{90, 0, 0};
constexpr Vector3 kBackFromBelow{90, 0, -180};
constexpr Vector3 kBackFromAbove{90, 0, 180};
// A settled face reads 0 or 180 degrees up to rounding; closer than this counts as settled, so a face
// just reached is not turned to again.
constexpr float kSettled = 0.01f;

Vector3 backFaceFor(float heading) {
    return heading < 180 ? kBackFromBelow : kBackFromAbove;
}
} // namespace

void RosterInfoTileRotate::bind(TypeBuilder<RosterInfoTileRotate>& b) {
    b.TROMO_FIELD(RotateSpeed)
        .TROMO_FIELD(dragingHandler)
        .TROMO_FIELD(hasSnapRot)
        .TROMO_FIELD(currentCamera)
        .TROMO_FIELD(minZoom)
        .TROMO_FIELD(maxZoom)
        .TROMO_METHOD(FlipFromLeft)
        .TROMO_METHOD(FlipFromRight);
}

void RosterInfoTileRotate::Start() {
    // The model starts on its front face.
    transform().setLocalEulerAngles(kFront);
    if (Transform* camera = currentCamera.get()) {
        DefaultDistance = camera->localPosition.z;
        minDistance = DefaultDistance / minZoom;
        maxDistance = DefaultDistance / maxZoom;
    }
}

// The model sits in a popup, so unlike the plain spin it turns while popups are open.
void RosterInfoTileRotate::Update() {
    updateRotation();
    if (hasSnapRot && currentFingerId == -1 && !isFlipping)
        snap();
}

void RosterInfoTileRotate::updateRotation() {
    const TesselonRotateAndZoom* handler = dragingHandler.get();
    if (!handler || handler->RouteToParent || !handler->IsPointing()) {
        currentFingerId = -1;
        return;
    }
    if (Input::touchCount() >= 2) {
        pinchTo((Input::GetTouch(0).position - Input::GetTouch(1).position).magnitude());
        return;
    }
    preZoomDistance.reset();
    DragToRotate::updateRotation();
}

void RosterInfoTileRotate::pinchTo(float distance) {
    if (preZoomDistance) {
        if (Transform* camera = currentCamera.get()) {
            const float z =
                std::clamp(camera->localPosition.z + (distance - *preZoomDistance), minDistance, maxDistance);
            moveCameraTo(z);
            onZoom.invoke(z);
        }
    }
    preZoomDistance = distance;
}

float RosterInfoTileRotate::heading() const {
    const float y = std::fmod(transform().localEulerAngles().y, 360.0f);
    return y < 0 ? y + 360 : y;
}

void RosterInfoTileRotate::snap() {
    const float y = heading();
    if (std::fabs(y) < kSettled || std::fabs(y - 360) < kSettled || std::fabs(y - 180) < kSettled)
        return;
    const bool back = y > 90 && y < 270;
    const Vector3 target = back ? backFaceFor(y) : kFront;
    if (back != isFlipped) {
        isFlipped = back;
        moveCameraTo(minDistance);
        if (AudioManager* audio = AudioManager::Instance.get())
            audio->playSoundEffect("swipe");
    }
    turnTo(target);
}

// NOTE: turning to the back face whatever is showing would leave a model already on its back where it
// is, so that no button could bring the front back; a model on its back turns to the front instead.
void RosterInfoTileRotate::FlipFromLeft() {
    const float y = heading();
    isFlipped = !(y > 90 && y < 270);
    turnTo(isFlipped ? backFaceFor(y) : kFront);
}

// Both flip buttons turn the model over the same way.
void RosterInfoTileRotate::FlipFromRight() {
    FlipFromLeft();
}

void RosterInfoTileRotate::turnTo(Vector3 euler) {
    turn_.Kill();
    isFlipping = true;
    turn_ = DOLocalRotate(transform(), euler, kTurnSeconds).SetEase(Ease::OutSine).OnComplete([this] {
        isFlipping = false;
    });
    turn_.OnKill([this] { isFlipping = false; });
}

void RosterInfoTileRotate::moveCameraTo(float z) {
    Transform* camera = currentCamera.get();
    if (!camera)
        return;
    cameraMove_.Kill();
    cameraMove_ = DOLocalMove(*camera, {0, 0, z}, kTurnSeconds);
}

void RosterInfoTileRotate::LateUpdate() {
    // The canvas draws flat, so the face turned towards the viewer is the one shown.
    const std::vector<Image*> faces = gameObject().GetComponentsInChildren<Image>(true);
    if (faces.size() < 2)
        return;
    const float y = heading();
    const bool back = y > 90 && y < 270;
    faces[0]->gameObject().SetActive(!back);
    faces[1]->gameObject().SetActive(back);
}

void RosterInfoTileRotate::OnDestroy() {
    turn_.Kill();
    cameraMove_.Kill();
}

} // namespace tromo
