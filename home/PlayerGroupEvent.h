#pragma once

#include "home/DisplayEvent.h"
#include "platform/engine/AssetReference.h"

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
    // The animations the row moves with (an animator controller's content key).
    platform::AssetReference runtimeAnimatorController;
    // The figure loads held for the players shown, by player name.
    FigureLoads loadHandlers;

    void displayUpdate() override;
    void onCurrentEventUpdate() override;

protected:
    void OnDestroy() override;

private:
    platform::Routine placeGroup();
    void layOutRow();
};

} // namespace tromo
