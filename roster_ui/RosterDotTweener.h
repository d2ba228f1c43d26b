#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace tromo {

// A decoration that slides across along x again and again, resting between the runs.
class RosterDotTweener : public platform::Component {
    TROMO_COMPONENT(RosterDotTweener)
public:
    platform::Ease animEase = platform::Ease::OutFlash;
    float from = 1000;
    float to = -1000;
    float duration = 1;
    float delayInterval = 5;
    platform::Tween tween;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine run();
};

} // namespace tromo
