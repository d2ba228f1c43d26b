#include "platform/render/Collider.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace tromo::platform {

void BoxCollider::bind(TypeBuilder<BoxCollider>& b) {
    b.TROMO_FIELD(center).TROMO_FIELD(size);
}

std::optional<float> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
    // In the box's own space the box is axis-aligned. A point at distance t along the world ray is the
    // point at t along the local ray below, because the change of space is affine.
    const Transform& t = transform();
    const Vector3 origin = t.InverseTransformPoint(ray.origin);
    const Vector3 step = t.InverseTransformPoint(ray.origin + ray.direction) - origin;
    const Vector3 half = size * 0.5f;
    const float o[3] = {origin.x - center.x, origin.y - center.y, origin.z - center.z};
    const float d[3] = {step.x, step.y, step.z};
    const float h[3] = {std::abs(half.x), std::abs(half.y), std::abs(half.z)};
    float enter = 0;
    float leave = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-9f) {
            if (std::abs(o[axis]) > h[axis])
                return std::nullopt; // parallel to this pair of faces and outside them
            continue;
        }
        float near = (-h[axis] - o[axis]) / d[axis];
        float far = (h[axis] - o[axis]) / d[axis];
        if (near > far)
            std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave)
            return std::nullopt;
    }
    return enter;
}

namespace Physics {

std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) {
    Engine* engine = Engine::find();
    if (!engine)
        return std::nullopt;
    std::optional<RaycastHit> nearest;
    for (BoxCollider* collider : engine->FindObjectsOfType<BoxCollider>()) {
        const float limit = nearest ? nearest->distance : maxDistance;
        if (const auto distance = collider->Raycast(ray, limit); distance && (!nearest || *distance < limit))
            nearest = RaycastHit{collider, ray.GetPoint(*distance), *distance};
    }
    return nearest;
}

GameObject* objectAtScreenPoint(Vector2 screenPosition) {
    const Camera* camera = Camera::main();
    if (!camera)
        return nullptr;
    const auto hit = Raycast(camera->ScreenPointToRay(screenPosition));
    return hit ? &hit->collider->gameObject() : nullptr;
}

} // namespace Physics

} // namespace tromo::platform
