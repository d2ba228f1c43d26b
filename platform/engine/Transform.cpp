/*
 * Derives world position, rotation and scale from the local values by recursing up the parent
 * chain, and converts world values back to local ones. Nothing is cached, so each read costs a
 * walk to the root and sees the latest local values. To place both a parent and its child in world
 * space, set the parent first, since moving it carries the child along. The RectTransform layout
 * arithmetic is here too.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"

namespace tromo::platform {

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

Quaternion Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale : localScale;
}

// Scales, then rotates, then translates: with position x 10, scale 2 and no rotation, local x 3
// becomes 16.
Vector3 Transform::TransformPoint(Vector3 local) const {
    return position() + rotation() * (local * lossyScale());
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

// Undoes TransformPoint in reverse order, so x 16 in that example gives (16 - 10) / 2 = 3. An axis
// with zero scale cannot be undone and yields 0 instead of a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Vector3 s = lossyScale();
    const Vector3 local = Quaternion::Inverse(rotation()) * (world - position());
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
    return Quaternion::Inverse(rotation()) * world;
}

void Transform::setPosition(Vector3 world) {
    const Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

void Transform::setRotation(Quaternion world) {
    const Transform* p = parent();
    // Solves parent * local = world for local. Quaternion products do not commute, so the inverse
    // must stay on the left.
    localRotation = p ? Quaternion::Inverse(p->rotation()) * world : world;
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    const Vector3 direction = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (direction.magnitude() > 1e-6f) setRotation(Quaternion::LookRotation(direction, up));
}

// Equal anchors leave just sizeDelta; anchors 0 to 1 in a parent 100 wide with sizeDelta -20 give
// 80.
Vector2 RectTransform::sizeIn(Vector2 parentSize) const {
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

// For a parent at x 0, width 100, with anchors and pivot 0.5, sizeDelta 40 and anchoredPosition
// 10, the pivot lands at 60 and the rect spans 40 to 80.
Rect RectTransform::rectIn(Rect parentRect) const {
    const Vector2 boxMin{parentRect.x + parentRect.width * anchorMin.x, parentRect.y + parentRect.height * anchorMin.y};
    const Vector2 boxMax{parentRect.x + parentRect.width * anchorMax.x, parentRect.y + parentRect.height * anchorMax.y};
    const Vector2 size = (boxMax - boxMin) + sizeDelta;
    // The anchored position places the pivot relative to the point of the anchor box at the pivot's fraction.
    const Vector2 reference{Lerp(boxMin.x, boxMax.x, pivot.x), Lerp(boxMin.y, boxMax.y, pivot.y)};
    const Vector2 pivotPoint = reference + anchoredPosition;
    return {pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y, size.x, size.y};
}

} // namespace tromo::platform
