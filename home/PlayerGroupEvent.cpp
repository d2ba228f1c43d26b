#include "home/PlayerGroupEvent.h"

#include "data/ConfigManager.h"
#include "home/PlayerCard.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace tromo {

using namespace platform;

void PlayerGroupEvent::bind(TypeBuilder<PlayerGroupEvent>& b) {
    bindBase(b);
    b.TROMO_FIELD(title)
        .TROMO_FIELD(description)
        .TROMO_FIELD(remainTimeText)
        .TROMO_FIELD(playerPosition)
        .TROMO_FIELD(playerDistance);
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

Routine PlayerGroupEvent::placeGroup() {
    Ref<PlayerGroupEvent> self = this;
    GameObject* row = playerPosition.get();
    const std::vector<std::string> players = eventInfo_->players.value_or(std::vector<std::string>{});
    if (row) {
        const auto listed = [&](const std::string& name) {
            return std::find(players.begin(), players.end(), name) != players.end();
        };
        // Gone at once rather than at the end of the frame, so that the row below is laid out without them.
        std::vector<GameObject*> unlisted;
        for (const auto& child : row->children()) {
            if (!listed(child->name()))
                unlisted.push_back(child.get());
        }
        for (GameObject* child : unlisted)
            Engine::current().DestroyImmediate(child);
        for (const std::string& name : players) {
            if (row->Find(name))
                continue;
            const PlayerConfig* config = ConfigManager::findPlayerConfig(name);
            if (!config)
                continue;
            makePlayerCard(*row, *config).SetActive(false);
        }
        layOutRow();
        for (const auto& child : row->children())
            child->SetActive(true);
    }
    gameObject().SetActive(true);
    co_await nextFrame();
    if (PlayerGroupEvent* display = self.get())
        display->loadingDone();
}

// Child k stands k spacings to the left of the first, and the row is shifted right by half its length,
// which centres it.
void PlayerGroupEvent::layOutRow() {
    GameObject& row = *playerPosition;
    const auto& children = row.children();
    for (std::size_t k = 0; k < children.size(); ++k) {
        if (RectTransform* rect = children[k]->rectTransform())
            rect->anchoredPosition = {-static_cast<float>(k) * playerDistance, 0};
    }
    if (RectTransform* rect = row.rectTransform()) {
        const float shift = playerDistance * (static_cast<float>(children.size()) - 1) * 0.5f;
        rect->anchoredPosition = {shift, rect->anchoredPosition.y};
    }
}

} // namespace tromo
