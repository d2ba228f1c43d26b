#pragma once

#include "platform/render/StateMachineBehaviour.h"

namespace tromo {

// Attached to the idle states of the figures' animator controllers: leaving an idle state starts the
// figure's next idle animation, so a figure never stands still for long.
class BaseUnitBehaviour : public platform::StateMachineBehaviour {
public:
    static constexpr const char* typeName = "BaseUnitBehaviour";
    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& state) override;
};

} // namespace tromo
