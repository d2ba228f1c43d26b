#pragma once

#include "platform/content/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/planes/PlaneTracker.h"

#include <memory>
#include <vector>

namespace tromo::platform {
class ARSession;
} // namespace tromo::platform

namespace tromo {

struct Pose {
    platform::Vector3 position{};
    platform::Quaternion rotation = platform::Quaternion::identity();
};

// The placement marker: while the room's figure waits to be placed, it follows the spot of floor or table
// under the middle of the screen, turned the way the camera looks.
class ARTapToPlaceObject : public platform::Component {
    TROMO_COMPONENT(ARTapToPlaceObject)
public:
    // The figure template of the player in the room; none until one is loaded.
    std::shared_ptr<const platform::PrefabAsset> objectToPlace;
    platform::Ref<platform::GameObject> placementIndicator;
    // The session answers the raycasts against its detected planes.
    platform::Ref<platform::ARSession> raycastManager;
    Pose placementPose;
    bool placementPoseIsValid = false;
    std::vector<platform::PlaneRaycastHit> hits;

protected:
    void Update() override;

private:
    void UpdatePlacementPose();
    void UpdatePlacementIndicator();
};

} // namespace tromo
