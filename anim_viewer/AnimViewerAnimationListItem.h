#pragma once

#include "platform/render/AnimatorController.h"
#include "versus/ToggleRow.h"

#include <memory>

namespace tromo {

// One row of the viewer's animation list: an animation set by its name.
class AnimViewerAnimationListItem : public ToggleRow {
    TROMO_COMPONENT(AnimViewerAnimationListItem)
public:
    platform::Ref<platform::Text> nameLabel;
    std::shared_ptr<const platform::AnimatorController> controller;

    void show(std::shared_ptr<const platform::AnimatorController> set);

protected:
    std::vector<platform::Text*> labels() const override { return {nameLabel.get()}; }
};

} // namespace tromo
