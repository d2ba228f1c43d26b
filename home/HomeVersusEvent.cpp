/*
 * Fills the versus display. An update with an available record refreshes the texts at once and
 * starts the routine that places the figures, unless one is still running. That routine compares
 * the record's players again after each pass, so players that change meanwhile are placed too. The
 * loads are kept in loadHandlers by player name and let go in OnDestroy.
 */
#include "home/HomeVersusEvent.h"

#include "data/ConfigManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

#include <optional>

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

void HomeVersusEvent::OnDestroy() {
    DisplayEvent::OnDestroy();
    releaseFigures(loadHandlers);
}

Routine HomeVersusEvent::placePlayers() {
    Ref<HomeVersusEvent> self = this;
    // As for the group display: placed for the record held once the check's frame is over, and again when
    // another arrives meanwhile.
    co_await nextFrame();
    // Unset at first, which differs from any list, even an empty one, so the first pass runs.
    std::optional<std::vector<std::string>> placed;
    // If {A, C} arrives while {A, B} is being placed, the lists differ and a second pass follows.
    // It leaves a position alone when its first child already bears the right player's name.
    while (self && self->eventInfo_ && placed != self->recordPlayers()) {
        const std::vector<std::string> players = self->recordPlayers();
        placed = players;
        for (std::size_t i = 0; self && i < self->playerPositions.size() && i < players.size(); ++i) {
            GameObject* position = self->playerPositions[i].get();
            const PlayerConfig* found = ConfigManager::getPlayerConfigByName(players[i]);
            if (!position || !found)
                continue;
            if (!position->children().empty()) {
                GameObject& first = *position->children().front();
                if (first.name() == found->NAME)
                    continue;
                // Removed at once, so the old figure no longer counts as the position's first
                // child when the new one is placed.
                Engine::current().DestroyImmediate(&first);
            }
            // A copy: the configuration tables may be replaced while the load is waited for.
            const PlayerConfig config = *found;
            FigureLoad load = self->holdFigure(self->loadHandlers[config.NAME], config.NAME);
            if (load->loadHandle.isValid())
                co_await load->loadHandle.operation();
            if (!self)
                co_return;
            // Looked up anew, since the position may have been destroyed during the wait.
            if (GameObject* stillThere = self->playerPositions[i].get())
                placeFigure(*load, *stillThere, config);
        }
    }
    if (!self)
        co_return;
    self->gameObject().SetActive(true);
    co_await nextFrame();
    if (HomeVersusEvent* display = self.get())
        display->loadingDone();
}

} // namespace tromo
