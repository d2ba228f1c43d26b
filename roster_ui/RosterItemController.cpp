/*
 * Paints the badge from values handed in by RosterItem::refreshInfo and keeps no state of its own
 * between calls; a part that is not set is skipped.
 */
#include "roster_ui/RosterItemController.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"

#include <string>

namespace tromo {

using namespace platform;

void RosterItemController::bind(TypeBuilder<RosterItemController>& b) {
    b.TROMO_FIELD(numberFrameImg).TROMO_FIELD(numberTxt).TROMO_FIELD(favoriteIcon);
}

void RosterItemController::updateNumber(int n) {
    if (Text* text = numberTxt.get()) text->setText(std::to_string(n));
    // The number is written for a single copy too; just the frame's object is switched off.
    if (Image* frame = numberFrameImg.get()) frame->gameObject().SetActive(n > 1);
}

void RosterItemController::updateByLevel(LEVEL lv) {
    Image* frame = numberFrameImg.get();
    if (!frame) return;
    // Without a roster manager the frame keeps its present colour.
    if (RosterManager* roster = RosterManager::instance.get()) frame->color = roster->getColorByLevel(lv);
}

void RosterItemController::setIsFavorite(bool f) {
    if (GameObject* icon = favoriteIcon.get()) icon->SetActive(f);
}

} // namespace tromo
