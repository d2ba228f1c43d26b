#pragma once

namespace tromo {

// The steps of the AR tutorial overlay; DONE ends it.
enum class ARTutorialState : int {
    NONE = 0,
    TROMO_ART = 1,
    TROMO_ANYWHERE = 2,
    TA_SELECT_TILE = 3,
    TA_PLACE = 4,
    TA_BACK = 5,
    DONE = 6,
};

// What the game-play manager needs of the tutorial overlay, which the AR screens build above this
// folder: a component of the tutorial's object implements it.
class ARTutorialControl {
public:
    virtual ~ARTutorialControl() = default;
    virtual ARTutorialState State() const = 0;
    virtual void State(ARTutorialState state) = 0;
};

} // namespace tromo
