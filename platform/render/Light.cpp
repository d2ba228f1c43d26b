/*
 * Registers the light's fields and looks up the main light through the engine, giving null when no
 * engine exists.
 */
#include "platform/render/Light.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace tromo::platform {

void Light::bind(TypeBuilder<Light>& b) {
    b.TROMO_FIELD(intensity).TROMO_FIELD(color).TROMO_FIELD(colorTemperature).TROMO_FIELD(useColorTemperature);
}

Light* Light::main() {
    Engine* engine = Engine::find();
    return engine ? engine->FindObjectOfType<Light>() : nullptr;
}

} // namespace tromo::platform
