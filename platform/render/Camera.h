#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Texture.h"

#include <memory>

namespace tromo::platform {

struct Ray;

// A point of view into the 3D world: which camera is the main one (the first active, enabled camera that
// draws on the screen), its field of view, what shows behind the world and where it draws.
class Camera : public Component {
    TROMO_COMPONENT(Camera)
public:
    float fieldOfView = 60; // degrees, vertical
    // The picture behind the 3D world (an AR camera's frame), shown whole and centred in the view;
    // `fieldOfView` is then the vertical field of view of that picture. None: a plain background.
    std::shared_ptr<Texture> backgroundTexture;
    // The plain background where there is no picture.
    Color backgroundColor = Color::black();
    // Where the camera draws: none for the screen, or a texture that a RawImage shows inside the UI (a
    // small 3D stage under a panel). Where nothing is drawn the texture stays clear, so the UI behind the
    // image shows through; the background colour and picture are left out.
    std::shared_ptr<RenderTexture> targetTexture;

    static Camera* main();

    // The size in pixels of what the camera draws on: its target texture, else the screen.
    int pixelWidth() const;
    int pixelHeight() const;

    // Where the background picture shows in a view `width` x `height` pixels: whole and centred. The
    // whole view without a picture, and for a camera that draws into a texture.
    Rect pictureArea(float width, float height) const;
    // Pixels per unit of the view plane at distance 1, for a picture area `pictureHeight` pixels high: the
    // vertical field of view spans it. The one projection of the camera's taps and of its drawing.
    float focalLength(float pictureHeight) const;

    // The ray from the camera through a screen position (pixels, origin at the lower-left corner, of its
    // target texture when it has one). The vertical field of view spans the view's height, or the background
    // picture's height as it is shown (whole and centred) when there is one; pixels are square.
    Ray ScreenPointToRay(Vector2 screenPosition) const;
    // Where a world point shows on the screen, in pixels, with z its depth in front of the camera along
    // its view axis (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;

private:
    // The focal length on the camera's own pixels.
    float focalLength() const;
};

} // namespace tromo::platform
