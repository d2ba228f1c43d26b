#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// The place on the home page where the event displays are made: it has room for one, so when several are
// up they take turns, each shown for `secondsPerDisplay` while the others are faded out and let taps
// through. A display that is still loading its figures (inactive) waits for its turn until it is ready.
class EventDisplayCarousel : public platform::Component {
    TROMO_COMPONENT(EventDisplayCarousel)
public:
    float secondsPerDisplay = 6;

    // The display shown now, or none while no display is ready.
    const platform::GameObject* shown() const { return shown_.get(); }

protected:
    void Update() override;

private:
    platform::Ref<platform::GameObject> shown_;
    float shownFor_ = 0;
};

} // namespace tromo
