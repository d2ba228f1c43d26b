#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Animator.h"

namespace tromo {

// The home screen's player: from its idle it plays one of six moves about once a second, never the
// same move twice in a row.
class HomePlayer : public platform::Component {
    TROMO_COMPONENT(HomePlayer)
public:
    platform::Ref<platform::Animator> animator;
    float idleTriggerInterval = 0;

protected:
    void Start() override;
    void Update() override;

private:
    void playNext();
};

} // namespace tromo
