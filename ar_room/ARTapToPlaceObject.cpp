/*
 * Finds the spot where the room's hidden figure could stand and moves a marker to it. Each Update
 * asks ARRoomManager for its figure; while that is hidden, a ray through the screen's middle sets
 * the pose and its validity flag, and the marker is drawn from them. The room reads the same pose
 * and flag for its place button.
 */
#include "ar_room/ARTapToPlaceObject.h"

#include "ar_room/ARRoomManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/planes/ARSession.h"
#include "platform/render/Camera.h"

namespace tromo {

using namespace platform;

void ARTapToPlaceObject::bind(TypeBuilder<ARTapToPlaceObject>& b) {
    b.TROMO_FIELD(placementIndicator).TROMO_FIELD(raycastManager);
}

void ARTapToPlaceObject::Update() {
    ARRoomManager* room = ARRoomManager::Instance.get();
    GameObject* figure = room ? room->playerObject.get() : nullptr;
    if (!figure || figure->activeSelf()) {
        // Cleared so that the room does not offer an old spot when the figure is hidden again.
        placementPoseIsValid = false;
        if (GameObject* marker = placementIndicator.get())
            marker->SetActive(false);
        return;
    }
    UpdatePlacementPose();
    UpdatePlacementIndicator();
}

void ARTapToPlaceObject::UpdatePlacementPose() {
    Camera* camera = Camera::main();
    ARSession* session = raycastManager.get();
    if (!camera || !session)
        return;
    hits = session->Raycast({0.5f, 0.5f});
    // Only a surface facing up can carry the figure; a wall or ceiling in front of a floor hides it.
    placementPoseIsValid = !hits.empty() && hits.front().alignment == PlaneAlignment::HorizontalUp;
    if (!placementPoseIsValid)
        return;
    placementPose.position = hits.front().position;
    Vector3 bearing = camera->transform().forward();
    // Dropping the height keeps the marker upright: a forward of (0.6, -0.8, 0) becomes (0.6, 0,
    // 0), normalized to (1, 0, 0). Looking straight down leaves a zero vector with no direction,
    // hence the identity below.
    bearing.y = 0;
    placementPose.rotation =
        bearing == Vector3{} ? Quaternion::identity() : Quaternion::LookRotation(bearing.normalized());
}

void ARTapToPlaceObject::UpdatePlacementIndicator() {
    GameObject* marker = placementIndicator.get();
    if (!marker)
        return;
    marker->SetActive(placementPoseIsValid);
    if (!placementPoseIsValid)
        return;
    marker->transform().setPosition(placementPose.position);
    marker->transform().setRotation(placementPose.rotation);
}

} // namespace tromo
