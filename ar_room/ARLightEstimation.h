#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class ARSession;
class Light;
struct LightEstimate;
} // namespace tromo::platform

namespace tromo {

// Lights the room's figure as the room is lit: every camera frame's light estimate goes onto the scene
// light; an estimate the frame lacks leaves the light as it was.
class ARLightEstimation : public platform::Component {
    TROMO_COMPONENT(ARLightEstimation)
public:
    // The session whose camera frames carry the estimates.
    platform::Ref<platform::ARSession> cameraManager;
    platform::Ref<platform::Light> m_Light;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void FrameChanged(const platform::LightEstimate& estimate);

    platform::Subscription frames_;
};

} // namespace tromo
