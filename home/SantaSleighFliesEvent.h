#pragma once

#include "home/DisplayEvent.h"

namespace tromo {

class Sleigh;

// A sleigh that flies across the home screen every `interval` seconds of the event. No texts.
class SantaSleighFliesEvent : public DisplayEvent {
    TROMO_COMPONENT(SantaSleighFliesEvent)
public:
    platform::Ref<Sleigh> sleighAnimation;
    // Seconds to the next flight; the scene's value delays the first one.
    float sleighAnimationInterval = 0;

protected:
    void LateUpdate() override;
};

} // namespace tromo
