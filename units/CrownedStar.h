#pragma once

#include "units/BaseUnit.h"

namespace tromo {

// A figure that makes its entrance on a throne under a falling crown before it takes over.
class CrownedStar : public BaseUnit {
    TROMO_COMPONENT(CrownedStar)
public:
    platform::Ref<platform::Animator> ThroneCrownAnimator;

    void Init(const PlayerConfig& pConfig, LEVEL level) override;
    // Called from the animations' events (ThroneCrownAnim).
    void StartThroneCrownAnim(bool isBase);
    void ThroneCrownAnimEnded(bool isBase);
};

} // namespace tromo
