/*
 * Reduces the screen and reference sizes to one scale factor, a weighted geometric mean of the
 * width and height ratios.
 */
#include "platform/ui/CanvasScaler.h"

#include "platform/engine/Engine.h"

#include <cmath>

namespace tromo::platform {

float CanvasScaler::scaleFactor() const {
    const auto& screen = Engine::current().screen();
    return scaleFactorFor({static_cast<float>(screen.width), static_cast<float>(screen.height)},
                          referenceResolution, matchWidthOrHeight);
}

float CanvasScaler::scaleFactorFor(Vector2 screenSize, Vector2 reference, float match) {
    // An empty size has no usable logarithm, so the scale stays 1.
    if (screenSize.x <= 0 || screenSize.y <= 0 || reference.x <= 0 || reference.y <= 0)
        return 1.0f;
    const float logWidth = std::log2(screenSize.x / reference.x);
    const float logHeight = std::log2(screenSize.y / reference.y);
    // Ratios of 2 and 1 have logs 1 and 0; a match of 0.5 gives about 1.41.
    return std::exp2(Lerp(logWidth, logHeight, Clamp01(match)));
}

} // namespace tromo::platform
