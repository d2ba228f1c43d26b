/*
 * Lets the user pick the AR room's tile from a list of toggle rows. Create closes an earlier popup
 * and fills the new one in a fixed order: rows, layout, preselection, listeners, scrolling,
 * button. After that each toggle change updates selectedTile, which alone decides whether the
 * button can be pressed. Confirming a new tile writes it to AR_Room_Tile in GamePlayManager, calls
 * OnTileSelected and moves the tutorial on.
 */
#include "versus/PlayerListPopup.h"

#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Fields.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "roster_api/RosterManager.h"
#include "versus/GamePlayManager.h"
#include "versus/PlayerListItem.h"
#include "versus/ToggleRows.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<PlayerListPopup> PlayerListPopup::instance;

namespace {
constexpr float kSnapOffset = 700;

// Used to compare the selection and the room's tile; Level takes no part, unlike in the duplicate
// test of fill().
bool sameTile(const Tile& a, const Tile& b) {
    return a._id == b._id && a.SKU == b.SKU && a.Player == b.Player;
}

GamePlayManager* gamePlay() {
    return GamePlayManager::instance.get();
}
} // namespace

void PlayerListPopup::bind(TypeBuilder<PlayerListPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(container).TROMO_FIELD(contentToggleGroup).TROMO_FIELD(itemPrefab).TROMO_FIELD(SelectBtn);
    b.TROMO_FIELD(scrollRect).TROMO_FIELD(contentPanel);
    b.TROMO_METHOD(onSelectBtnClicked).TROMO_METHOD(close);
}

void PlayerListPopup::Create(std::function<void(PlayerListPopup&)> onCompleted) {
    if (PlayerListPopup* shown = instance.get()) {
        // Let go of before closing, so that nothing reached from Close() finds the outgoing popup
        // through `instance`.
        instance = nullptr;
        shown->Close();
    }
    GeneralCreate("PlayerListPopup", [onCompleted = std::move(onCompleted)](GameObject& object) {
        PlayerListPopup* popup = object.GetComponent<PlayerListPopup>();
        if (!popup)
            return;
        // Another Create may have put its popup up while this one was being made; the later
        // arrival replaces it.
        if (PlayerListPopup* earlier = instance.get())
            earlier->Close();
        instance = popup;
        popup->fill();
        if (onCompleted)
            onCompleted(*popup);
    });
}

void PlayerListPopup::fill() {
    ToggleGroup* group = contentToggleGroup.get();
    if (!group)
        return;
    const GamePlayManager* manager = gamePlay();
    const std::optional<Tile> roomTile = manager ? manager->AR_Room_Tile : std::nullopt;
    const RosterManager* roster = RosterManager::instance.get();
    const std::vector<Tile> tiles = roster ? roster->getRosterResult().AllTiles() : std::vector<Tile>{};
    for (const Tile& tile : tiles) {
        // One row stands for each player and level: a player's tiles at levels 1 and 2 give two
        // rows, while a second tile at level 1 is skipped.
        const bool listed = std::any_of(items.begin(), items.end(), [&](const Ref<PlayerListItem>& row) {
            return row && row->tile && row->tile->Player == tile.Player && row->tile->Level == tile.Level;
        });
        if (listed)
            continue;
        Toggle* toggle = ToggleRows::addRow(itemPrefab, *group, tile.Player + " " + tile.Level);
        PlayerListItem* row = toggle ? toggle->GetComponent<PlayerListItem>() : nullptr;
        if (!row)
            continue;
        row->show(tile);
        items.emplace_back(row);
        toggleItems.emplace_back(toggle);
        // With no room tile yet, a demo tile stands ready (the last one listed); otherwise the room's own.
        if (roomTile ? sameTile(tile, *roomTile) : tile.isDemoRoster)
            currentToggle = toggle;
    }
    ToggleRows::stack(group->gameObject());
    // No listener is attached yet, so onRowToggled does not hear this switch and selectedTile has
    // to be set by hand. The component lookup relies on the loop above, which makes a toggle
    // current only after finding its PlayerListItem.
    if (Toggle* preselected = currentToggle.get()) {
        selectedTile = preselected->GetComponent<PlayerListItem>()->tile;
        preselected->setIsOn(true);
    }
    ToggleRows::listen(items, rowListeners_, [this](PlayerListItem& item, bool on) { onRowToggled(item, on); });
    // Comes after stack(), which gives the row the position that is scrolled to.
    if (Toggle* preselected = currentToggle.get())
        SnapTo(preselected->gameObject());
    updateButton();
}

void PlayerListPopup::Start() {
    BasePopup::Start();
    if (GamePlayManager* manager = gamePlay())
        manager->SetTutorialStateIfPossible(ARTutorialState::TA_SELECT_TILE);
    const bool landscape = Utils::ARLandscape();
    if (auto* scaler = gameObject().GetComponent<CanvasScaler>()) {
        Utils::UpdateCanvasScaler(scaler);
        // Set after UpdateCanvasScaler so that this popup's own value stands. It changes together
        // with the quarter turn of the panel below.
        scaler->matchWidthOrHeight = landscape ? 0.0f : 1.0f;
    }
    if (RectTransform* panel = container.get())
        panel->setLocalEulerAngles({0, 0, landscape ? 90.0f : 0.0f});
}

void PlayerListPopup::onRowToggled(PlayerListItem& row, bool on) {
    if (on) {
        selectedTile = row.tile;
    } else if (selectedTile && row.tile && sameTile(*selectedTile, *row.tile)) {
        selectedTile.reset();
    }
    updateButton();
}

void PlayerListPopup::updateButton() {
    Utils::setButtonInteractable(SelectBtn.get(), selectedTile.has_value(), 1, 0.5f);
}

void PlayerListPopup::onSelectBtnClicked() {
    GamePlayManager* manager = gamePlay();
    // Confirming the tile that is already in the room changes nothing there and calls no callback;
    // the tutorial is told TA_BACK instead of NONE.
    const bool alreadyInRoom =
        manager && manager->AR_Room_Tile && selectedTile && sameTile(*manager->AR_Room_Tile, *selectedTile);
    if (selectedTile && !alreadyInRoom) {
        // A copy, so that the callback's argument stays valid even if it changes selectedTile or
        // closes the popup.
        const Tile chosen = *selectedTile;
        if (manager)
            manager->AR_Room_Tile = chosen;
        if (OnTileSelected)
            OnTileSelected(chosen);
        // Looked up again because the callback may have ended the manager found above.
        if ((manager = gamePlay()))
            manager->SetTutorialStateIfPossible(ARTutorialState::NONE);
    } else if (manager) {
        manager->SetTutorialStateIfPossible(ARTutorialState::TA_BACK);
    }
    Close();
}

void PlayerListPopup::close() {
    const GamePlayManager* manager = gamePlay();
    // The tutorial leads the user through a choice; it cannot be walked away from.
    if (manager && manager->IsARTutorialAvailable())
        return;
    if (manager && manager->AR_Room_Tile) {
        Close();
        return;
    }
    // The room has nobody to show without a tile.
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->home();
}

void PlayerListPopup::SnapTo(GameObject& row) {
    if (ScrollRect* view = scrollRect.get())
        if (const RectTransform* target = row.rectTransform())
            Utils::scrollToShow(*view, *target, kSnapOffset);
}

void PlayerListPopup::OnDestroy() {
    // A replaced popup may be destroyed after its successor has taken `instance`, which must then
    // stay as it is.
    if (instance.get() == this)
        instance = nullptr;
}

} // namespace tromo
