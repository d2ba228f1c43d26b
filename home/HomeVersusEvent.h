#pragma once

#include "home/DisplayEvent.h"

#include <vector>

namespace tromo {

// Two (or more) featured players side by side with the event's title, text and countdown. Position i
// holds players[i]; players beyond the positions are not shown.
class HomeVersusEvent : public DisplayEvent {
    TROMO_COMPONENT(HomeVersusEvent)
public:
    platform::Ref<platform::Text> title;
    platform::Ref<platform::Text> description;
    platform::Ref<platform::Text> remainTimeText;
    std::vector<platform::Ref<platform::GameObject>> playerPositions;
    // The figure loads held for the players shown, by player name.
    FigureLoads loadHandlers;

    void displayUpdate() override;
    void onCurrentEventUpdate() override;

protected:
    void OnDestroy() override;

private:
    platform::Routine placePlayers();
};

} // namespace tromo
