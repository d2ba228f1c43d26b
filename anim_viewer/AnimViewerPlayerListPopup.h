#pragma once

#include "app/BasePopup.h"
#include "data/Definitions.h"
#include "data/PlayerConfig.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

namespace tromo::platform {
class Button;
class InputField;
class RectTransform;
class ScrollRect;
class Text;
class Toggle;
class ToggleGroup;
} // namespace tromo::platform

namespace tromo {

class AnimViewerPlayerListItem;

// The viewer's two-step player list: a level first, then one of the ready players of that level.
class AnimViewerPlayerListPopup : public BasePopup {
    TROMO_COMPONENT(AnimViewerPlayerListPopup)
public:
    enum class STATE : int {
        LEVEL = 0,
        NAME = 1,
    };

    platform::Ref<platform::Text> titleLabel;
    // The row template; rows are made from it, it is never shown itself.
    nlohmann::json itemPrefab;
    platform::Ref<platform::GameObject> closeBtnObject;
    platform::Ref<platform::ToggleGroup> contentToggleGroup;
    platform::Ref<platform::Button> SelectBtn;
    platform::Ref<platform::Text> SelectBtnTxt;
    platform::Ref<platform::InputField> searchInputField;
    platform::Ref<platform::ScrollRect> scrollRect;
    platform::Ref<platform::RectTransform> contentPanel;

    STATE currentState = STATE::LEVEL;
    LEVEL currentSelectedLevel = LEVEL::BASIC;
    std::vector<platform::Ref<AnimViewerPlayerListItem>> items;
    std::vector<platform::Ref<platform::Toggle>> toggleItems;
    platform::Ref<platform::Toggle> currentToggle;
    std::function<void(const PlayerConfig&, LEVEL)> OnPlayerConfigSelected;

    static platform::Ref<AnimViewerPlayerListPopup> instance;

    // Replaces a shown list with a new one that starts at the level step with `lv` preselected, and hands
    // it to `onCompleted` once it is up.
    static void Create(LEVEL lv, std::function<void(AnimViewerPlayerListPopup&)> onCompleted);
    void onSelectBtnClicked();
    void close();
    void OnSearchValueChanged();
    void ClearSearch();
    void SnapTo(platform::GameObject& row);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void startRebuild();
    platform::Routine rebuild();
    void addLevelRows();
    void addPlayerRows();
    void onRowToggled(platform::Toggle& toggle, bool on);
    void updateButton();

    platform::RoutineHandle rebuilding_;
    std::vector<platform::Subscription> rowListeners_;
};

} // namespace tromo
