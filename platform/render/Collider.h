#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

#include <limits>
#include <optional>

namespace tromo::platform {

class GameObject;

// A half-line in world space; `direction` has unit length, so distances along it are world units.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class BoxCollider;

struct RaycastHit {
    BoxCollider* collider = nullptr;
    Vector3 point;
    float distance = 0;
};

// A box that rays hit, so that a tap can find a 3D object. `center` and `size` are in the object's own
// space: the box moves, turns and scales with its object.
class BoxCollider : public Component {
    TROMO_COMPONENT(BoxCollider)
public:
    Vector3 center{};
    Vector3 size = Vector3::one();

    // The distance along the ray to where it enters the box (0 when it starts inside), or none when it
    // misses the box or meets it beyond `maxDistance`.
    std::optional<float> Raycast(const Ray& ray, float maxDistance) const;
};

namespace Physics {

// The nearest enabled collider of an active object that the ray meets within `maxDistance`.
std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity());

// The object whose collider lies first under a screen position seen through the main camera; null
// without a main camera or when nothing is there. The event system sends the taps that no UI takes here.
GameObject* objectAtScreenPoint(Vector2 screenPosition);

} // namespace Physics

} // namespace tromo::platform
