/*
 * Switches between the throne animator's object and the figure's own, hiding one as the other
 * appears, and does nothing unless both animators are there.
 */
#include "units/CrownedStar.h"

#include "platform/engine/Fields.h"

namespace tromo {

void CrownedStar::bind(platform::TypeBuilder<CrownedStar>& b) {
    bindBase(b);
    b.TROMO_FIELD(ThroneCrownAnimator);
}

void CrownedStar::Init(const PlayerConfig& pConfig, LEVEL lvl) {
    BaseUnit::Init(pConfig, lvl);
    // A basic tile shows the player without the ceremony.
    if (lvl == LEVEL::BASIC)
        ThroneCrownAnimEnded(false);
}

void CrownedStar::StartThroneCrownAnim(bool isBase) {
    if (!isBase || !animator || !ThroneCrownAnimator)
        return;
    ThroneCrownAnimator->gameObject().SetActive(true);
    animator->gameObject().SetActive(false);
}

// The flag is ignored, so an event from either animator, or Init on a basic tile, brings the
// figure back.
void CrownedStar::ThroneCrownAnimEnded(bool /*isBase*/) {
    if (!animator || !ThroneCrownAnimator)
        return;
    ThroneCrownAnimator->gameObject().SetActive(false);
    animator->gameObject().SetActive(true);
}

} // namespace tromo
