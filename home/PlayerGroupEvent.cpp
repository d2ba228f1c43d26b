#include "home/PlayerGroupEvent.h"

#include "data/ConfigManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <optional>

namespace tromo {

using namespace platform;

void PlayerGroupEvent::bind(TypeBuilder<PlayerGroupEvent>& b) {
    bindBase(b);
    b.TROMO_FIELD(title)
        .TROMO_FIELD(description)
        .TROMO_FIELD(remainTimeText)
        .TROMO_FIELD(playerPosition)
        .TROMO_FIELD(playerDistance)
        .TROMO_FIELD(runtimeAnimatorController);
}

void PlayerGroupEvent::onCurrentEventUpdate() {
    if (!eventInfo_ || !eventInfo_->isAvailable() || !eventInfo_->players || eventInfo_->players->empty())
        return;
    if (!isLoading())
        startLoading(placeGroup());
    showText(title.get(), eventInfo_->title);
    showText(description.get(), eventInfo_->description);
    displayUpdate();
    if (Text* remain = remainTimeText.get())
        remain->gameObject().SetActive(eventInfo_->isTimeDisplay);
}

void PlayerGroupEvent::displayUpdate() {
    if (eventInfo_ && eventInfo_->isTimeDisplay)
        showCountdown(remainTimeText.get(), " countdown");
}

void PlayerGroupEvent::OnDestroy() {
    DisplayEvent::OnDestroy();
    releaseFigures(loadHandlers);
}

Routine PlayerGroupEvent::placeGroup() {
    Ref<PlayerGroupEvent> self = this;
    // A check writes every current record in one go and the last one written is the one shown: the row is
    // placed for the record held once that frame is over, and placed again when another arrives meanwhile.
    // Placing it for the first record written would swap the figures of two events sharing the display
    // back and forth every second.
    co_await nextFrame();
    std::optional<std::vector<std::string>> placed;
    while (self && self->eventInfo_ && placed != self->recordPlayers()) {
        const std::vector<std::string> players = self->recordPlayers();
        placed = players;
        if (GameObject* row = self->playerPosition.get()) {
            const auto listed = [&](const std::string& name) {
                return std::find(players.begin(), players.end(), name) != players.end();
            };
            // Gone at once rather than at the end of the frame, so that the row is laid out without them.
            std::vector<GameObject*> unlisted;
            for (const auto& child : row->children()) {
                if (!listed(child->name()))
                    unlisted.push_back(child.get());
            }
            for (GameObject* child : unlisted)
                Engine::current().DestroyImmediate(child);
        }
        for (const std::string& name : players) {
            if (!self || !self->playerPosition || self->playerPosition->Find(name))
                continue;
            const PlayerConfig* found = ConfigManager::findPlayerConfig(name);
            if (!found)
                continue;
            const PlayerConfig config = *found;
            FigureLoad load = self->holdFigure(self->loadHandlers[config.NAME], config.NAME);
            if (load->loadHandle.isValid())
                co_await load->loadHandle.operation();
            if (!self)
                co_return;
            if (GameObject* row = self->playerPosition.get()) {
                if (GameObject* figure = placeFigure(*load, *row, config))
                    figure->SetActive(false);
            }
        }
    }
    if (!self)
        co_return;
    if (GameObject* row = self->playerPosition.get()) {
        self->layOutRow();
        for (const auto& child : row->children()) {
            giveAnimations(*child, self->runtimeAnimatorController);
            child->SetActive(true);
        }
    }
    self->gameObject().SetActive(true);
    co_await nextFrame();
    if (PlayerGroupEvent* display = self.get())
        display->loadingDone();
}

// Child k stands k spacings to the left of the first, and the row is shifted right by half its length,
// which centres it.
void PlayerGroupEvent::layOutRow() {
    GameObject& row = *playerPosition;
    const auto& children = row.children();
    for (std::size_t k = 0; k < children.size(); ++k)
        children[k]->transform().localPosition = {-static_cast<float>(k) * playerDistance, 0, 0};
    const float shift = playerDistance * (static_cast<float>(children.size()) - 1) * 0.5f;
    row.transform().localPosition = {shift, 0, 0};
}

} // namespace tromo
