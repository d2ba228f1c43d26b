#include "home/LimitedTimeEvent.h"

#include "data/ConfigManager.h"
#include "data/RandomHelper.h"
#include "home/PlayerCard.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void LimitedTimeEvent::bind(TypeBuilder<LimitedTimeEvent>& b) {
    bindBase(b);
    b.TROMO_FIELD(title)
        .TROMO_FIELD(description)
        .TROMO_FIELD(remainTimeText)
        .TROMO_FIELD(characterRoot)
        .TROMO_FIELD(players);
}

void LimitedTimeEvent::onCurrentEventUpdate() {
    if (!eventInfo_ || !eventInfo_->isAvailable())
        return;
    if (!isLoading() && !currentCharacter.get())
        startLoading(showCharacter());
    showText(title.get(), eventInfo_->title);
    showText(description.get(), eventInfo_->description);
}

void LimitedTimeEvent::displayUpdate() {
    showCountdown(remainTimeText.get(), " remain");
}

Routine LimitedTimeEvent::showCharacter() {
    Ref<LimitedTimeEvent> self = this;
    if (!players.empty()) {
        const int pick = RandomHelper::Range(0, static_cast<int>(players.size()));
        const PlayerConfig* config =
            ConfigManager::getPlayerConfigByName(players[static_cast<std::size_t>(pick)]);
        if (GameObject* root = characterRoot.get(); root && config)
            currentCharacter = &makePlayerCard(*root, *config);
    }
    co_await nextFrame();
    if (LimitedTimeEvent* display = self.get())
        display->loadingDone();
}

} // namespace tromo
