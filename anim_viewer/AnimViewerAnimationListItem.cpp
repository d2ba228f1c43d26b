/*
 * Keeps an animation set with the row that names it, so that the list can tell which set a toggled
 * row stands for; a null set leaves the label empty.
 */
#include "anim_viewer/AnimViewerAnimationListItem.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void AnimViewerAnimationListItem::bind(TypeBuilder<AnimViewerAnimationListItem>& b) {
    bindRow(b);
    b.TROMO_FIELD(nameLabel);
}

void AnimViewerAnimationListItem::show(std::shared_ptr<const AnimatorController> set) {
    controller = std::move(set);
    if (Text* label = nameLabel.get())
        label->setText(controller ? controller->name : std::string());
}

} // namespace tromo
