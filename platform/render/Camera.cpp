/*
 * Converts between screen pixels and world space, and finds the camera that draws on the screen.
 * Both directions use one focal length, taken from the field of view and the height of the picture
 * area, so a projected point and the ray back through it agree.
 */
#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/Collider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tromo::platform {

void Camera::bind(TypeBuilder<Camera>& b) {
    b.TROMO_FIELD(fieldOfView).TROMO_FIELD(backgroundColor);
}

Camera* Camera::main() {
    Engine* engine = Engine::find();
    if (!engine)
        return nullptr;
    for (Camera* camera : engine->FindObjectsOfType<Camera>()) {
        if (!camera->targetTexture)
            return camera;
    }
    return nullptr;
}

int Camera::pixelWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}

int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

Rect Camera::pictureArea(float width, float height) const {
    if (targetTexture || !backgroundTexture || backgroundTexture->width() <= 0 ||
        backgroundTexture->height() <= 0)
        return {0, 0, width, height};
    const float w = static_cast<float>(backgroundTexture->width());
    const float h = static_cast<float>(backgroundTexture->height());
    // The smaller ratio shows the whole picture: 400 x 300 in a view of 800 x 900 gives k = 2, an
    // area of 800 x 600 starting at (0, 150).
    const float k = std::min(width / w, height / h);
    return {(width - w * k) / 2, (height - h * k) / 2, w * k, h * k};
}

float Camera::focalLength(float pictureHeight) const {
    // The clamp keeps the tangent above zero and finite. At 90 degrees, a picture 600 pixels high
    // gives 300.
    const float halfAngle = std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * std::numbers::pi_v<float> / 180.0f;
    return pictureHeight * 0.5f / std::tan(halfAngle);
}

float Camera::focalLength() const {
    return focalLength(
        pictureArea(static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight())).height);
}

Ray Camera::ScreenPointToRay(Vector2 screenPosition) const {
    const float f = focalLength();
    // Pixels from the view's centre become slopes at distance 1: with f = 300, 150 pixels to the
    // right is x = 0.5.
    const Vector3 local{(screenPosition.x - static_cast<float>(pixelWidth()) * 0.5f) / f,
                        (screenPosition.y - static_cast<float>(pixelHeight()) * 0.5f) / f, 1.0f};
    const Transform& t = transform();
    return Ray{t.position(), (t.rotation() * local).normalized()};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = transform();
    const Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
    const float f = focalLength();
    // Avoids dividing by zero in the camera's own plane. The returned z is the unchanged depth;
    // callers need its sign, because points behind the camera still get x and y, mirrored.
    const float depth = std::abs(local.z) < 1e-9f ? 1e-9f : local.z;
    return {static_cast<float>(pixelWidth()) * 0.5f + f * local.x / depth,
            static_cast<float>(pixelHeight()) * 0.5f + f * local.y / depth, local.z};
}

} // namespace tromo::platform
