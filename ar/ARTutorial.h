#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "versus/ARTutorialState.h"

namespace tromo {

// One page of the AR tutorial overlay, shown while the tutorial is in its state.
class ARTutorial : public platform::Component {
    TROMO_COMPONENT(ARTutorial)
public:
    ARTutorialState state = ARTutorialState::NONE;

    ARTutorialState State() const { return state; }
};

} // namespace tromo
