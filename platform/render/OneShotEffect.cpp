#include "platform/render/OneShotEffect.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>

namespace tromo::platform {

void OneShotEffect::bind(TypeBuilder<OneShotEffect>& b) {
    b.TROMO_FIELD(duration).TROMO_FIELD(shrinkTime);
}

void OneShotEffect::OnEnable() {
    // The scale the effect was made with, taken once: a replay must not start from a shrunk one.
    if (!scaleKnown_) {
        fullScale_ = transform().localScale;
        scaleKnown_ = true;
    }
    transform().localScale = fullScale_;
    elapsed_ = 0;
}

void OneShotEffect::Update() {
    elapsed_ += Time::deltaTime();
    if (elapsed_ >= duration) {
        transform().localScale = fullScale_;
        gameObject().SetActive(false);
        return;
    }
    const float left = duration - elapsed_;
    const float k = shrinkTime > 0 ? std::clamp(left / shrinkTime, 0.0f, 1.0f) : 1.0f;
    transform().localScale = fullScale_ * k;
}

} // namespace tromo::platform
