#pragma once

#include "app/BasePopup.h"
#include "data/Tile.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tromo::platform {
class Button;
class RectTransform;
class ScrollRect;
class Toggle;
class ToggleGroup;
} // namespace tromo::platform

namespace tromo {

class PlayerListItem;

// The AR room's tile chooser: one row per player and level of the user's roster; the chosen tile
// becomes the room's tile.
class PlayerListPopup : public BasePopup {
    TROMO_COMPONENT(PlayerListPopup)
public:
    PlayerListPopup() { isRemoveOnBackKey = false; }

    platform::Ref<platform::RectTransform> container;
    platform::Ref<platform::ToggleGroup> contentToggleGroup;
    // The row template; rows are made from it, it is never shown itself.
    nlohmann::json itemPrefab;
    platform::Ref<platform::Button> SelectBtn;
    std::vector<platform::Ref<platform::Toggle>> toggleItems;
    std::vector<platform::Ref<PlayerListItem>> items;
    platform::Ref<platform::Toggle> currentToggle;
    platform::Ref<platform::ScrollRect> scrollRect;
    platform::Ref<platform::RectTransform> contentPanel;
    std::optional<Tile> selectedTile;
    std::function<void(const Tile&)> OnTileSelected;

    static platform::Ref<PlayerListPopup> instance;

    // Replaces a shown chooser with a new one, filled from the current roster, and hands it to
    // `onCompleted` once it is up.
    static void Create(std::function<void(PlayerListPopup&)> onCompleted);
    void onSelectBtnClicked();
    void close();
    void SnapTo(platform::GameObject& row);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void fill();
    void onRowToggled(PlayerListItem& row, bool on);
    void updateButton();

    std::vector<platform::Subscription> rowListeners_;
};

} // namespace tromo
