/*
 * Copies the light estimates of the session's frame event onto one scene light. The subscription
 * lasts from OnEnable to OnDisable, so a disabled component stops changing the light. FrameChanged
 * applies each optional value by itself.
 */
#include "ar_room/ARLightEstimation.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Transform.h"
#include "platform/planes/ARSession.h"
#include "platform/render/Light.h"

#include <algorithm>

namespace tromo {

using namespace platform;

void ARLightEstimation::bind(TypeBuilder<ARLightEstimation>& b) {
    b.TROMO_FIELD(cameraManager).TROMO_FIELD(m_Light);
}

void ARLightEstimation::OnEnable() {
    if (ARSession* session = cameraManager.get())
        frames_ = session->frameReceived.subscribe(
            [this](const LightEstimate& estimate) { FrameChanged(estimate); });
}

void ARLightEstimation::OnDisable() {
    // Replacing the subscription with an empty one drops the handler, whose lambda holds a bare
    // `this`.
    frames_ = {};
}

void ARLightEstimation::FrameChanged(const LightEstimate& estimate) {
    Light* light = m_Light.get();
    if (!light)
        return;
    // Clamped to 0..1: a brightness of 1.3 gives intensity 1.
    if (estimate.averageBrightness)
        light->intensity = std::clamp(*estimate.averageBrightness, 0.0f, 1.0f);
    if (estimate.averageColorTemperature)
        light->colorTemperature = *estimate.averageColorTemperature;
    if (estimate.colorCorrection)
        light->color = *estimate.colorCorrection;
    // Only the rotation follows the estimate; the light's position stays.
    if (estimate.mainLightDirection)
        light->transform().setRotation(Quaternion::LookRotation(*estimate.mainLightDirection));
}

} // namespace tromo
