/*
 * Mirrors the tracker's list of planes into scene objects, keyed by trackable id. Each late update
 * creates the objects that are lacking, moves and resizes all that are shown, and then destroys
 * those whose id is no longer listed. Nothing is carried over from the tracker but the id, so a
 * session reset needs no special handling here.
 */
#include "platform/planes/ARPlaneManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Transform.h"
#include "platform/planes/ARSession.h"
#include "platform/render/Renderer.h"

#include <set>
#include <string>

namespace tromo::platform {

namespace {
// Planes float this far above their surfaces, so that the room's own quads never cover them.
constexpr float kLift = 0.005f;
} // namespace

void ARPlaneManager::bind(TypeBuilder<ARPlaneManager>& b) {
    b.TROMO_FIELD(session).TROMO_FIELD(planePrefab);
}

GameObject* ARPlaneManager::makePlane(int trackableId) {
    const std::string name = "ARPlane " + std::to_string(trackableId);
    GameObject* plane = planePrefab.is_null() ? &GameObject::Create(name, &gameObject())
                                              : Instantiate(Prefab{"ARPlane", planePrefab}, &gameObject());
    if (!plane)
        return nullptr;
    plane->setName(name);
    // LateUpdate uses the renderer without a null check, so a template that has none gets one
    // here.
    if (!plane->GetComponentInChildren<MeshRenderer>(true))
        plane->AddComponent<MeshRenderer>();
    return plane;
}

void ARPlaneManager::LateUpdate() {
    ARSession* tracking = session.get();
    // Without a session the objects already shown stay as they are.
    if (!tracking)
        return;
    std::set<int> current;
    for (const TrackedPlane& plane : tracking->tracker().planes()) {
        current.insert(plane.trackableId);
        Ref<GameObject>& shown = planes_[plane.trackableId];
        // The lookup above inserts an empty entry for a new id. If makePlane fails, the entry
        // stays empty and the next frame tries again.
        const bool added = !shown;
        if (added)
            shown = makePlane(plane.trackableId);
        GameObject* object = shown.get();
        if (!object)
            continue;
        object->transform().setPosition(plane.center + plane.normal * kLift);
        object->transform().setRotation(plane.rotation);
        MeshRenderer* renderer = object->GetComponentInChildren<MeshRenderer>(true);
        renderer->mesh.primitive = Mesh::Primitive::Quad;
        renderer->mesh.size = {plane.size.x, plane.size.y, 0};
        // Raised last, so listeners get an object that already has its place and size.
        if (added)
            planeAdded.invoke(*object);
    }
    for (auto it = planes_.begin(); it != planes_.end();) {
        if (current.contains(it->first)) {
            ++it;
            continue;
        }
        if (GameObject* object = it->second.get())
            Engine::current().Destroy(object);
        // erase returns the following entry, so this branch must not advance the iterator itself.
        it = planes_.erase(it);
    }
}

} // namespace tromo::platform
