#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {

// A flash that plays once: its object shows for `duration` seconds, shrinking away over the last
// `shrinkTime` of them, and then switches itself off. Effects are built of solid meshes, which, unlike
// particles, would otherwise stay on screen for good. Every time the object is switched on it plays again.
class OneShotEffect : public Component {
    TROMO_COMPONENT(OneShotEffect)
public:
    float duration = 1.0f;
    float shrinkTime = 0.3f;

    bool playing() const { return elapsed_ < duration; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    float elapsed_ = 0;
    Vector3 fullScale_ = Vector3::one();
    bool scaleKnown_ = false;
};

} // namespace tromo::platform
