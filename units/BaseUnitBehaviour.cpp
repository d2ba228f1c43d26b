#include "units/BaseUnitBehaviour.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Animator.h"
#include "units/BaseUnit.h"

namespace tromo {

void BaseUnitBehaviour::OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& state) {
    if (!state.IsTag("Idle"))
        return;
    if (platform::GameObject* parent = animator.gameObject().parent()) {
        if (auto* unit = parent->GetComponent<BaseUnit>())
            unit->playIdleAnims();
    }
}

} // namespace tromo
