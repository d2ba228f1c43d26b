#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// A constant spin about the local vertical axis, optionally riding above a target at a set height.
class AutoRotate : public platform::Component {
    TROMO_COMPONENT(AutoRotate)
public:
    float speed = 65; // degrees per second
    float height = 0;
    platform::Ref<platform::Transform> target;

protected:
    void Update() override;
};

} // namespace tromo
