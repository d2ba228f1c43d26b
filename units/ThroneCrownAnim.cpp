/*
 * Matches animation event names to three methods that forward to the crowned star, with isBase
 * telling which of the two animators the event came from.
 */
#include "units/ThroneCrownAnim.h"

#include "platform/engine/Fields.h"

#include <array>
#include <string_view>
#include <utility>

namespace tromo {

void ThroneCrownAnim::bind(platform::TypeBuilder<ThroneCrownAnim>& b) {
    b.TROMO_FIELD(crownedStar)
        .TROMO_FIELD(isBase)
        .TROMO_METHOD(StartThroneCrownAnim)
        .TROMO_METHOD(ThroneCrownAnimEnded)
        .TROMO_METHOD(CrownedStarSpawnLegendaryFX);
}

void ThroneCrownAnim::StartThroneCrownAnim() {
    if (crownedStar)
        crownedStar->StartThroneCrownAnim(isBase);
}

void ThroneCrownAnim::ThroneCrownAnimEnded() {
    if (crownedStar)
        crownedStar->ThroneCrownAnimEnded(isBase);
}

void ThroneCrownAnim::CrownedStarSpawnLegendaryFX() {
    // Only the figure's own animator may start the effect, so the same event on the throne's
    // animator is ignored.
    if (crownedStar && !isBase)
        crownedStar->SpawnLegendaryFX();
}

bool ThroneCrownAnim::onAnimationEvent(const platform::AnimationEvent& event) {
    // Event names must match these exactly. A fourth event needs its own row here and a larger
    // array size.
    static constexpr std::array<std::pair<std::string_view, void (ThroneCrownAnim::*)()>, 3> kEvents = {{
        {"StartThroneCrownAnim", &ThroneCrownAnim::StartThroneCrownAnim},
        {"ThroneCrownAnimEnded", &ThroneCrownAnim::ThroneCrownAnimEnded},
        {"CrownedStarSpawnLegendaryFX", &ThroneCrownAnim::CrownedStarSpawnLegendaryFX},
    }};
    for (auto [name, call] : kEvents) {
        if (event.function == name) {
            (this->*call)();
            return true;
        }
    }
    return false;
}

} // namespace tromo
