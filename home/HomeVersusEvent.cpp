#include "home/HomeVersusEvent.h"

#include "data/ConfigManager.h"
#include "home/PlayerCard.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void HomeVersusEvent::bind(TypeBuilder<HomeVersusEvent>& b) {
    bindBase(b);
    b.TROMO_FIELD(title).TROMO_FIELD(description).TROMO_FIELD(remainTimeText).TROMO_FIELD(playerPositions);
}

void HomeVersusEvent::onCurrentEventUpdate() {
    if (!eventInfo_ || !eventInfo_->isAvailable())
        return;
    if (!isLoading())
        startLoading(placePlayers());
    showText(title.get(), eventInfo_->title);
    showText(description.get(), eventInfo_->description);
}

void HomeVersusEvent::displayUpdate() {
    showCountdown(remainTimeText.get(), " countdown");
}

Routine HomeVersusEvent::placePlayers() {
    Ref<HomeVersusEvent> self = this;
    const std::vector<std::string> players = eventInfo_->players.value_or(std::vector<std::string>{});
    for (std::size_t i = 0; i < playerPositions.size() && i < players.size(); ++i) {
        GameObject* position = playerPositions[i].get();
        const PlayerConfig* config = ConfigManager::getPlayerConfigByName(players[i]);
        if (!position || !config)
            continue;
        if (!position->children().empty()) {
            GameObject& first = *position->children().front();
            if (first.name() == config->NAME)
                continue;
            Engine::current().DestroyImmediate(&first);
        }
        makePlayerCard(*position, *config);
    }
    gameObject().SetActive(true);
    co_await nextFrame();
    if (HomeVersusEvent* display = self.get())
        display->loadingDone();
}

} // namespace tromo
