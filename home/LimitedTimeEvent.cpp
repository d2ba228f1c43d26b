/*
 * Shows one randomly drawn player as a figure along with the event's texts. An update with an
 * available record starts the routine if no character stands and none is loading; otherwise it
 * only refreshes the texts. The routine draws a name, waits for its figure load and then builds
 * the figure.
 */
#include "home/LimitedTimeEvent.h"

#include "data/ConfigManager.h"
#include "data/RandomHelper.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Routine.h"
#include "platform/render/Animator.h"
#include "platform/ui/Text.h"
#include "units/BaseUnit.h"
#include "units/HomePlayer.h"

namespace tromo {

using namespace platform;

void LimitedTimeEvent::bind(TypeBuilder<LimitedTimeEvent>& b) {
    bindBase(b);
    b.TROMO_FIELD(title)
        .TROMO_FIELD(description)
        .TROMO_FIELD(remainTimeText)
        .TROMO_FIELD(characterRoot)
        .TROMO_FIELD(players)
        .TROMO_FIELD(runtimeAnimatorController);
}

void LimitedTimeEvent::onCurrentEventUpdate() {
    if (!eventInfo_ || !eventInfo_->isAvailable())
        return;
    // If the routine ends without a figure, a later update starts it again with a new draw.
    if (!isLoading() && !currentCharacter.get())
        startLoading(showCharacter());
    showText(title.get(), eventInfo_->title);
    showText(description.get(), eventInfo_->description);
}

void LimitedTimeEvent::displayUpdate() {
    showCountdown(remainTimeText.get(), " remain");
}

void LimitedTimeEvent::OnDestroy() {
    DisplayEvent::OnDestroy();
    releaseFigure(loadPlayerHandler);
}

Routine LimitedTimeEvent::showCharacter() {
    Ref<LimitedTimeEvent> self = this;
    releaseFigure(loadPlayerHandler);
    const PlayerConfig* found = nullptr;
    if (!players.empty()) {
        // Relies on an exclusive upper bound: with four names the pick must lie between 0 and 3 to
        // index the list.
        const int pick = RandomHelper::Range(0, static_cast<int>(players.size()));
        found = ConfigManager::getPlayerConfigByName(players[static_cast<std::size_t>(pick)]);
    }
    if (found) {
        // A copy, so that the wait below does not depend on the configuration table staying as it
        // is.
        const PlayerConfig config = *found;
        const FigureLoad load = holdFigure(loadPlayerHandler, config.NAME);
        if (load->loadHandle.isValid())
            co_await load->loadHandle.operation();
        // The display may be destroyed during the wait, so members are reached through self from
        // here on.
        if (!self)
            co_return;
        if (GameObject* root = self->characterRoot.get())
            self->showFigure(*load, *root, config);
    }
    co_await nextFrame();
    if (LimitedTimeEvent* display = self.get())
        display->loadingDone();
}

// The figure stands still but for the home player's moves: its own idle cycle is switched off after its
// start-up has run once.
void LimitedTimeEvent::showFigure(const LoadPlayerOperationHandle& load, GameObject& root,
                                  const PlayerConfig& config) {
    GameObject* shown = instantiateFigure(load, root);
    if (!shown)
        return;
    currentCharacter = shown;
    if (auto* unit = shown->GetComponent<BaseUnit>()) {
        // Set first, so that updateHandAnim() runs with the shown player's configuration in place.
        unit->playerConfig = config;
        unit->setEnabled(false);
        unit->updateHandAnim();
    }
    // Without an animator the figure still stands there, but gets no HomePlayer.
    if (Animator* animator = giveAnimations(*shown, runtimeAnimatorController))
        shown->AddComponent<HomePlayer>().animator = animator;
}

} // namespace tromo
