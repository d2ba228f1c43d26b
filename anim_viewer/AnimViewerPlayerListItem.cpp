/*
 * Fills a list row with either a level or a player. Each show sets its own optional and the shared
 * label; the popup later reads the optionals to learn what the selected row stands for.
 */
#include "anim_viewer/AnimViewerPlayerListItem.h"

#include "data/NameMatching.h"
#include "platform/engine/Fields.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void AnimViewerPlayerListItem::bind(TypeBuilder<AnimViewerPlayerListItem>& b) {
    bindRow(b);
    b.TROMO_FIELD(playerNameLabel);
}

void AnimViewerPlayerListItem::show(LEVEL shownLevel) {
    level = shownLevel;
    if (Text* label = playerNameLabel.get())
        label->setText(std::string(Utils::playerLevelToStr(shownLevel)));
}

void AnimViewerPlayerListItem::show(const PlayerConfig& config) {
    playerConfig = config;
    if (Text* label = playerNameLabel.get())
        label->setText(config.NAME);
}

} // namespace tromo
