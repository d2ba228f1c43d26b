#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace tromo::platform {

void Camera::bind(TypeBuilder<Camera>& b) {
    b.TROMO_FIELD(fieldOfView).TROMO_FIELD(backgroundColor);
}

Camera* Camera::main() {
    Engine* engine = Engine::find();
    return engine ? engine->FindObjectOfType<Camera>() : nullptr;
}

} // namespace tromo::platform
