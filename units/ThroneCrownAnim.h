#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Animator.h"
#include "units/CrownedStar.h"

namespace tromo {

// Passes the throne-and-crown animations' events on to their crowned star. One sits on the throne's
// animator (`isBase`), one on the figure's own.
class ThroneCrownAnim : public platform::Component, public platform::AnimationEventReceiver {
    TROMO_COMPONENT(ThroneCrownAnim)
public:
    platform::Ref<CrownedStar> crownedStar;
    bool isBase = false;

    void StartThroneCrownAnim();
    void ThroneCrownAnimEnded();
    void CrownedStarSpawnLegendaryFX();
    bool onAnimationEvent(const platform::AnimationEvent& event) override;
};

} // namespace tromo
