#pragma once

#include "app/BasePopup.h"
#include "data/Definitions.h"
#include "platform/content/Assets.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <string>
#include <vector>

namespace tromo::platform {
class Button;
class Text;
class Toggle;
class ToggleGroup;
} // namespace tromo::platform

namespace tromo {

class RosterSortItem;

// The sort-and-filter popup: the sort types, and for team, level, series and player type a second list of
// values to filter by. A state machine over its lists; it always opens on the list of sort types.
class RosterSortPopup : public BasePopup {
    TROMO_COMPONENT(RosterSortPopup)
public:
    enum class SORT_STATE : int { NONE = 0, GENERAL = 1, TEAM = 2, LEVEL = 3, SERIES = 4, PLAYER_TYPE = 5 };

    SORT_STATE currentState = SORT_STATE::NONE;
    platform::Ref<platform::ToggleGroup> contentToggleGroup;
    // Content key of the entry template.
    std::string sortToggleItemPrefab = "RosterSortItem";
    platform::Ref<platform::Button> confirmButton;
    platform::Ref<platform::Text> titleTxt;
    platform::Ref<platform::Text> confirmBtnTxt;
    std::vector<platform::Ref<platform::Toggle>> toggleItems;
    platform::Ref<RosterSortItem> currentItem;

    static platform::Ref<RosterSortPopup> instance;

    static void Create(ROSTER_SORT_TYPE currentType);
    // Fills the list of the state (when it is not the one shown) at the end of the frame.
    platform::Routine moveTo(SORT_STATE state, ROSTER_SORT_TYPE currentType);
    void apply();
    void close();

    // The entries shown, in order.
    std::vector<RosterSortItem*> entries() const;

protected:
    void OnDestroy() override;

private:
    void onEntryChanged(RosterSortItem& entry, bool selected);
    void updateButton(ROSTER_SORT_TYPE entryType);
    void startMove(SORT_STATE state, ROSTER_SORT_TYPE currentType);

    platform::AssetHandle<platform::PrefabAsset> entryLoad_;
};

} // namespace tromo
