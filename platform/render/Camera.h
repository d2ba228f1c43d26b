#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Texture.h"

#include <memory>

namespace tromo::platform {

// A point of view into the 3D world: which camera is the main one (the first active, enabled camera),
// its field of view and what shows behind the world.
class Camera : public Component {
    TROMO_COMPONENT(Camera)
public:
    float fieldOfView = 60; // degrees, vertical
    // The picture behind the 3D world (an AR camera's frame), shown whole and centred in the view;
    // `fieldOfView` is then the vertical field of view of that picture. None: a plain background.
    std::shared_ptr<Texture> backgroundTexture;
    // The plain background where there is no picture.
    Color backgroundColor = Color::black();

    static Camera* main();
};

} // namespace tromo::platform
