/*
 * Repeats one slide along x for as long as the component lives: jump to the start, rest, tween to
 * the end, wait for the tween's duration and begin again. With the defaults a round takes 5
 * seconds of rest and 1 of movement.
 */
#include "roster_ui/RosterDotTweener.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TransformTweens.h"

namespace tromo {

using namespace platform;

void RosterDotTweener::bind(TypeBuilder<RosterDotTweener>& b) {
    b.TROMO_FIELD(animEase).TROMO_FIELD(from).TROMO_FIELD(to).TROMO_FIELD(duration).TROMO_FIELD(delayInterval);
}

void RosterDotTweener::Start() { StartRoutine(run()); }

void RosterDotTweener::OnDestroy() { tween.Kill(); }

Routine RosterDotTweener::run() {
    Ref<RosterDotTweener> self(this);
    while (true) {
        transform().localPosition.x = from;
        co_await seconds(delayInterval);
        // The component can be destroyed during a wait, so self is tested before its members are
        // used again.
        if (!self) co_return;
        tween = DOLocalMoveX(transform(), to, duration).SetEase(animEase).SetLink(Ref<Object>(&gameObject()));
        co_await seconds(duration);
        if (!self) co_return;
    }
}

} // namespace tromo
