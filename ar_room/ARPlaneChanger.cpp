/*
 * Puts one material on the plane renderers and remembers it for planes added later. Both changeTo
 * methods go through changePlaneMaterial, which stores the material that the handler subscribed in
 * Start reads.
 */
#include "ar_room/ARPlaneChanger.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/planes/ARPlaneManager.h"
#include "platform/render/Renderer.h"

namespace tromo {

using namespace platform;

void ARPlaneChanger::bind(TypeBuilder<ARPlaneChanger>& b) {
    b.TROMO_FIELD(currentMeshRenderer).TROMO_FIELD(featheredPlaneMat).TROMO_FIELD(transparentPlaneMat);
    b.TROMO_METHOD(changeToFeathered).TROMO_METHOD(changeToTransparent);
}

void ARPlaneChanger::Start() {
    if (auto* planes = GetComponent<ARPlaneManager>())
        planeAdded_ = planes->planeAdded.subscribe([this](GameObject& plane) {
            // Until a material has been chosen, a new plane keeps its own.
            if (!current_)
                return;
            for (MeshRenderer* renderer : plane.GetComponentsInChildren<MeshRenderer>(true))
                renderer->setMaterial(current_);
        });
}

void ARPlaneChanger::changePlaneMaterial(MaterialPtr mat) {
    current_ = mat;
    // The `true` takes in inactive children, so a hidden plane has the current look when it is
    // shown again.
    for (MeshRenderer* renderer : GetComponentsInChildren<MeshRenderer>(true))
        renderer->setMaterial(mat);
    // Set separately because this renderer need not be among the children.
    if (MeshRenderer* renderer = currentMeshRenderer.get())
        renderer->setMaterial(mat);
}

void ARPlaneChanger::changeToFeathered() {
    changePlaneMaterial(featheredPlaneMat);
}

void ARPlaneChanger::changeToTransparent() {
    changePlaneMaterial(transparentPlaneMat);
}

} // namespace tromo
