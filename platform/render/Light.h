#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// A directional light: it shines along its object's forward axis. The desktop renderer lights the 3D
// world with the first active one; the AR room sets it from the plane tracker's light estimates.
class Light : public Component {
    TROMO_COMPONENT(Light)
public:
    float intensity = 1;             // 0 (dark) to 1 (full)
    Color color = Color::white();    // the light's own colour, multiplied by its colour temperature
    float colorTemperature = 6570;   // kelvin; 6570 is neutral white
    bool useColorTemperature = true; // whether the temperature tints the light

    // The first active, enabled light of the running scenes, or none.
    static Light* main();
};

} // namespace tromo::platform
