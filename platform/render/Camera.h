#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Texture.h"

#include <memory>

namespace tromo::platform {

struct Ray;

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

    // The ray from the camera through a screen position (pixels, origin at the lower-left corner). The
    // vertical field of view spans the screen's height, or the background picture's height as it is
    // shown (whole and centred) when there is one; pixels are square.
    Ray ScreenPointToRay(Vector2 screenPosition) const;
    // Where a world point shows on the screen, in pixels, with z its depth in front of the camera along
    // its view axis (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;

private:
    // Pixels per unit of the view plane at distance 1.
    float focalLength() const;
};

} // namespace tromo::platform
