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

float Camera::focalLength() const {
    float viewHeight = static_cast<float>(pixelHeight());
    if (!targetTexture && backgroundTexture && backgroundTexture->width() > 0 &&
        backgroundTexture->height() > 0) {
        const float w = static_cast<float>(backgroundTexture->width());
        const float h = static_cast<float>(backgroundTexture->height());
        viewHeight = h * std::min(static_cast<float>(pixelWidth()) / w, viewHeight / h);
    }
    const float halfAngle = fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f;
    return viewHeight * 0.5f / std::tan(halfAngle);
}

Ray Camera::ScreenPointToRay(Vector2 screenPosition) const {
    const float f = focalLength();
    const Vector3 local{(screenPosition.x - static_cast<float>(pixelWidth()) * 0.5f) / f,
                        (screenPosition.y - static_cast<float>(pixelHeight()) * 0.5f) / f, 1.0f};
    const Transform& t = transform();
    return Ray{t.position(), (t.rotation() * local).normalized()};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = transform();
    const Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
    const float f = focalLength();
    const float depth = std::abs(local.z) < 1e-9f ? 1e-9f : local.z;
    return {static_cast<float>(pixelWidth()) * 0.5f + f * local.x / depth,
            static_cast<float>(pixelHeight()) * 0.5f + f * local.y / depth, local.z};
}

} // namespace tromo::platform
