#pragma once

#include "home/DisplayEvent.h"
#include "platform/engine/AssetReference.h"

#include <string>
#include <vector>

namespace tromo {

// One player, drawn at random from a list of the display's own, with the event's title, text and the
// time that remains.
class LimitedTimeEvent : public DisplayEvent {
    TROMO_COMPONENT(LimitedTimeEvent)
public:
    platform::Ref<platform::Text> title;
    platform::Ref<platform::Text> description;
    platform::Ref<platform::Text> remainTimeText;
    platform::Ref<platform::GameObject> currentCharacter;
    platform::Ref<platform::GameObject> characterRoot;
    // The names one player is drawn from.
    std::vector<std::string> players = {"Ibrahim Diallo", "Julian Frost", "Micah Delgado", "Emeka Obi"};
    // The animations the shown player moves with (an animator controller's content key).
    platform::AssetReference runtimeAnimatorController;
    // The figure load held for the shown player.
    FigureLoad loadPlayerHandler;

    void displayUpdate() override;
    void onCurrentEventUpdate() override;

protected:
    void OnDestroy() override;

private:
    platform::Routine showCharacter();
    void showFigure(const LoadPlayerOperationHandle& load, platform::GameObject& root,
                    const PlayerConfig& config);
};

} // namespace tromo
