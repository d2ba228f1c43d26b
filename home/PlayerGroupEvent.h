#pragma once

#include "home/DisplayEvent.h"

namespace tromo {

// The event's players in a centred row, with its title, text and (when the record asks for it) the
// countdown.
class PlayerGroupEvent : public DisplayEvent {
    TROMO_COMPONENT(PlayerGroupEvent)
public:
    platform::Ref<platform::Text> title;
    platform::Ref<platform::Text> description;
    platform::Ref<platform::Text> remainTimeText;
    // The parent of the row.
    platform::Ref<platform::GameObject> playerPosition;
    // The spacing of the row.
    float playerDistance = 1.0f;

    void displayUpdate() override;
    void onCurrentEventUpdate() override;

private:
    platform::Routine placeGroup();
    void layOutRow();
};

} // namespace tromo
