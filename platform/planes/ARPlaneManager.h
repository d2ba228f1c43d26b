#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <map>
#include <nlohmann/json.hpp>

namespace tromo::platform {

class ARSession;
class GameObject;

// Shows the session's detected planes as objects under this one, each with a quad mesh renderer that
// covers the plane: made when a plane is detected, resized as it grows, destroyed when the session
// forgets it.
class ARPlaneManager : public Component {
    TROMO_COMPONENT(ARPlaneManager)
public:
    Ref<ARSession> session;
    // The template of a plane object; it must carry a MeshRenderer. None: a bare quad.
    nlohmann::json planePrefab;
    // Raised once for each new plane object, after it is made and placed.
    Event<GameObject&> planeAdded;

    int trackableCount() const { return static_cast<int>(planes_.size()); }

protected:
    void LateUpdate() override;

private:
    GameObject* makePlane(int trackableId);

    std::map<int, Ref<GameObject>> planes_;
};

} // namespace tromo::platform
