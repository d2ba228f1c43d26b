#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/render/AnimatorController.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace tromo::platform {
class Button;
class InputField;
class RectTransform;
class ScrollRect;
class Toggle;
class ToggleGroup;
} // namespace tromo::platform

namespace tromo {

class AnimViewerAnimationListItem;

// The viewer's list of animation sets. The row switched on is the viewer's chosen set at once, so that
// it is preselected next time even when the list is closed without applying it.
class AnimViewerAnimatorListPopup : public BasePopup {
    TROMO_COMPONENT(AnimViewerAnimatorListPopup)
public:
    using AnimationSet = std::shared_ptr<const platform::AnimatorController>;

    nlohmann::json itemPrefab;
    platform::Ref<platform::ToggleGroup> contentToggleGroup;
    platform::Ref<platform::Button> SelectBtn;
    platform::Ref<platform::InputField> searchInputField;
    std::vector<platform::Ref<AnimViewerAnimationListItem>> items;
    std::vector<platform::Ref<platform::Toggle>> toggleItems;
    platform::Ref<platform::ScrollRect> scrollRect;
    platform::Ref<platform::RectTransform> contentPanel;
    platform::Ref<platform::Toggle> currentToggle;
    std::function<void(const AnimationSet&)> OnAnimationControllerSelected;

    static platform::Ref<AnimViewerAnimatorListPopup> instance;

    // Replaces a shown list with one of these sets, and hands it to `onCompleted` once it is up.
    static void Create(std::vector<AnimationSet> controllers,
                       std::function<void(AnimViewerAnimatorListPopup&)> onCompleted);
    void onSelectBtnClicked();
    void close();
    void OnSearchValueChanged();
    void ClearSearch();
    void SnapTo(platform::GameObject& row);

protected:
    void OnDestroy() override;

private:
    void fill(const std::vector<AnimationSet>& controllers);
    platform::Routine arrange();
    void onRowToggled(AnimViewerAnimationListItem& row, bool on);
    void updateButton();

    std::vector<platform::Subscription> rowListeners_;
};

} // namespace tromo
