#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// A point of view into the 3D world. Only what the view helpers need so far: which camera is the main
// one (the first active, enabled camera), and its field of view.
class Camera : public Component {
    TROMO_COMPONENT(Camera)
public:
    float fieldOfView = 60; // degrees, vertical

    static Camera* main();
};

} // namespace tromo::platform
