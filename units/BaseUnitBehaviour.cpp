#include "units/BaseUnitBehaviour.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Animator.h"
#include "units/BaseUnit.h"

namespace tromo {

void BaseUnitBehaviour::OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& state) {
    if (!state.IsTag("Idle"))
        return;
    if (platform::GameObject* parent = animator.gameObject().parent()) {
        // NOTE: a figure in a contact animation, or one whose own behaviour is switched off (a trio's
        // players), is driven by someone else: starting its idle cycle here would fight that.
        auto* unit = parent->GetComponent<BaseUnit>();
        if (unit && unit->enabled() && !unit->IsContactAnim)
            unit->playIdleAnims();
    }
}

} // namespace tromo
