/*
 * Stores an object's placement relative to its parent and offers the world-space view of it as
 * computed accessors. World setters write back into the local fields, so the local fields are the
 * only state.
 */
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace tromo::platform {

// Position, rotation and scale relative to the parent object.
class Transform : public Component {
public:
    // These can be written directly: world values are computed on demand, so there is nothing to
    // refresh afterwards.
    Vector3 localPosition{};
    Quaternion localRotation = Quaternion::identity();
    Vector3 localScale = Vector3::one();

    Transform* parent() const;
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void setPosition(Vector3 world);
    void setRotation(Quaternion world);

    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vector3 angles) { localRotation = Quaternion::Euler(angles); }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }

    // The direction accessors apply world rotation only; scale and position have no effect on
    // them.
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 InverseTransformDirection(Vector3 world) const;
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::up());
};

} // namespace tromo::platform
