#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Material.h"

namespace tromo::platform {
class MeshRenderer;
} // namespace tromo::platform

namespace tromo {

// The look of the detected planes: feathered while the user searches for a spot, transparent once the
// figure stands. Sits on the object the plane manager makes its planes under, so every plane is a child;
// a plane detected later takes the look of the moment.
class ARPlaneChanger : public platform::Component {
    TROMO_COMPONENT(ARPlaneChanger)
public:
    platform::Ref<platform::MeshRenderer> currentMeshRenderer;
    platform::MaterialPtr featheredPlaneMat;
    platform::MaterialPtr transparentPlaneMat;

    void changePlaneMaterial(platform::MaterialPtr mat);
    void changeToFeathered();
    void changeToTransparent();

protected:
    void Start() override;

private:
    platform::MaterialPtr current_;
    platform::Subscription planeAdded_;
};

} // namespace tromo
