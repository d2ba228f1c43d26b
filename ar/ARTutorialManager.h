#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "versus/ARTutorialState.h"

#include <vector>

namespace tromo::platform {
class Canvas;
}

namespace tromo {

class ARTutorial;

// The AR tutorial overlay: one page per step, the page of the current step shown over everything else.
// The game-play manager creates it, sets its steps and ends it.
class ARTutorialManager : public platform::Component, public ARTutorialControl {
    TROMO_COMPONENT(ARTutorialManager)
public:
    using STATE = ARTutorialState;

    platform::Ref<platform::Canvas> canvas;
    std::vector<platform::Ref<ARTutorial>> tutorials;
    STATE currentState = STATE::NONE;

    STATE State() const override { return currentState; }
    // Shows exactly the pages of `state`; in any state but NONE the overlay comes in front of every canvas.
    void State(STATE state) override;

protected:
    void Awake() override;
};

} // namespace tromo
