/*
 * Places a tile's badges and buttons in a ring around its image target and keeps them in step with
 * the tile shown. init loads the target's roster tiles and builds the empty slots; checkLevel may
 * ask the user for a level, which then filters the tiles; updateWithTileInfo stores the tile and
 * its unit and shows the fitting badges. Badges are made when first needed and afterwards just
 * switched on or off. The button handlers work on the stored tile and unit, and choosing another
 * tile leads back into updateWithTileInfo.
 */
#include "ar/BadgeManager.h"

#include "ar/ARAssetManager.h"
#include "ar/ARBadgeButton.h"
#include "ar/ARTTNButton.h"
#include "ar/ARTargetTiersPopup.h"
#include "ar/ImageTargetItem.h"
#include "data/Messages.h"
#include "data/NameMatching.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/TTNListPopup.h"
#include "units/BaseUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tromo {

using namespace platform;

void BadgeManager::bind(TypeBuilder<BadgeManager>& b) {
    b.TROMO_FIELD(imageTargetItem)
        .TROMO_FIELD(badgeDistance)
        .TROMO_FIELD(badgeDistanceOffset)
        .TROMO_FIELD(badgeSpace)
        .TROMO_FIELD(alwayShowAutograph)
        .TROMO_METHOD(onChangeGoldBtnClicked)
        .TROMO_METHOD(onChangeUniformBtnClicked)
        .TROMO_METHOD(onChangeBarcodeClicked);
}

void BadgeManager::init(ImageTargetItem& item) {
    originalLevel = item.level;
    alternativeLevels = item.otherLevels;
    _allTileInfos.clear();
    if (RosterManager* roster = RosterManager::instance.get())
        _allTileInfos = roster->getTiles(item.SKUList);
    // Levels are collected only for a target that has alternatives, each once and sorted: tiles
    // with levels 2, 1 and 2 give 1, 2.
    _levels.clear();
    if (!alternativeLevels.empty() && !_allTileInfos.empty()) {
        for (const Tile& tile : _allTileInfos) {
            const LEVEL lv = Utils::playerLevelFromString(tile.Level);
            if (std::find(_levels.begin(), _levels.end(), lv) == _levels.end())
                _levels.push_back(lv);
        }
        std::sort(_levels.begin(), _levels.end());
    }
    buildRing();
}

// Runs once: a later init refreshes the tiles but keeps the slots, since the badges already made
// hang on them.
void BadgeManager::buildRing() {
    if (didInit)
        return;
    didInit = true;
    badgeObjects.clear();
    for (int j = 0; j < BADGE::CIRCLE; ++j) {
        // Slot 0 sits at -90 degrees and each next slot 30 degrees further round. For j = 3 the
        // angle is -180 degrees, so the slot lies at x = -badgeDistance, z = 0, apart from
        // rounding.
        const float a =
            -static_cast<float>(j) * std::numbers::pi_v<float> / 6 - std::numbers::pi_v<float> / 2;
        // Even slots are shifted by the offset, so neighbours alternate between two radii.
        const float d = j % 2 == 0 ? badgeDistance + badgeDistanceOffset : badgeDistance;
        GameObject& slot =
            GameObject::Create(fillIn(BADGE_POSITION_NAME, std::to_string(j + 1)), &gameObject());
        slot.transform().localPosition = {d * std::cos(a), 0, d * std::sin(a)};
        badgeObjects.emplace_back(&slot);
    }
}

// The pointers lead into _allTileInfos and hold only until init fills it again. All tiles count
// until a level has been chosen.
std::vector<const Tile*> BadgeManager::tileInfos() const {
    std::vector<const Tile*> tiles;
    for (const Tile& tile : _allTileInfos) {
        if (!_checkLevel || Utils::playerLevelFromString(tile.Level) == selectedLevel)
            tiles.push_back(&tile);
    }
    return tiles;
}

// A negative index turns into a huge unsigned number, so the one range test covers both ends.
// Before the ring is built the answer is null.
Transform* BadgeManager::getBadgeTrans(BADGE::BAGE_TYPE badge) const {
    const auto index = static_cast<std::size_t>(postIndex(badge));
    if (index >= badgeObjects.size() || !badgeObjects[index])
        return nullptr;
    return &badgeObjects[index]->transform();
}

// A badge that is not wanted is not made just to be hidden. The object is returned even when it is
// switched off; null means that it was never made, or that no asset manager or slot was there.
GameObject* BadgeManager::showBadge(Ref<GameObject>& slot, BADGE::BAGE_TYPE badge,
                                    const AssetReference& templateRef, bool shown) {
    if (!slot && shown) {
        ARAssetManager* assets = ARAssetManager::instance.get();
        Transform* place = getBadgeTrans(badge);
        if (assets && place)
            slot = assets->instantiate(templateRef, &place->gameObject());
    }
    if (GameObject* object = slot.get()) {
        object->SetActive(shown);
        return object;
    }
    return nullptr;
}

void BadgeManager::checkLevel(LEVEL printed, std::function<void(LEVEL)> Completed) {
    // NOTE: without a host to make popups there is nobody to ask; the printed level is shown then.
    if (_checkLevel || alternativeLevels.empty() || !BasePopup::creationHost) {
        selectedLevel = printed;
        if (Completed)
            Completed(printed);
        return;
    }
    // One popup at a time: a call while one is open or on its way is dropped, and its Completed is
    // not called.
    if (tiersPopupInstance || levelPopupRequested_)
        return;
    std::vector<LEVEL> levels = alternativeLevels;
    // The printed level must be among the choices: alternatives 1 and 3 with a printed 2 are
    // offered as 1, 2, 3.
    if (std::find(levels.begin(), levels.end(), printed) == levels.end())
        levels.push_back(printed);
    std::sort(levels.begin(), levels.end());
    ImageTargetItem* item = imageTargetItem.get();
    const std::string title = item && item->playerConfig ? item->playerConfig->NAME : std::string();
    // Covers the time until the popup arrives, when tiersPopupInstance is still empty and would
    // let a second request through.
    levelPopupRequested_ = true;
    Ref<BadgeManager> self = this;
    ARTargetTiersPopup::Create(title, std::move(levels), [self, Completed](ARTargetTiersPopup& popup) {
        // The popup may arrive after this manager is gone; nobody would take the answer, so it is
        // closed at once.
        if (!self) {
            popup.close();
            return;
        }
        self->levelPopupRequested_ = false;
        self->tiersPopupInstance = &popup;
        popup.OnLevelSelected = [self, Completed](LEVEL lv) {
            if (!self)
                return;
            // The choice is stored before Completed runs, so tileInfos already filters by it if
            // the callback asks.
            self->_checkLevel = true;
            self->selectedLevel = lv;
            if (Completed)
                Completed(lv);
        };
        // Closing without a choice leaves _checkLevel false, so the next checkLevel asks again.
        popup.onClosed = [self] {
            if (self)
                self->tiersPopupInstance = nullptr;
        };
    });
}

// Forgets that a level was chosen, so tileInfos returns all tiles again.
void BadgeManager::resetLevelChecking() {
    _checkLevel = false;
    if (ARTargetTiersPopup* popup = tiersPopupInstance.get())
        popup->close();
    tiersPopupInstance = nullptr;
}

void BadgeManager::onButtonClicked(GameObject& button, std::function<void()> callback) {
    if (auto* forwarder = button.GetComponentInChildren<ARBadgeButton>(true))
        forwarder->onClickCallback = std::move(callback);
}

void BadgeManager::onTTNButton(GameObject& button, int count, std::function<void()> callback) {
    if (auto* forwarder = button.GetComponentInChildren<ARTTNButton>(true)) {
        forwarder->setCount(count);
        forwarder->onClickCallback = std::move(callback);
    }
}

void BadgeManager::updateWithTileInfo(const Tile* tile, BaseUnit* bUnit) {
    // A copy first: `tile` may be the shown tile itself.
    std::optional<Tile> shown = tile ? std::optional<Tile>(*tile) : std::nullopt;
    // Unit and tile are stored before the asset manager is looked up, so the button handlers and
    // the place-anywhere button see the new ones even when no badge can be made.
    baseUnit = bUnit;
    currentTileInfo = std::move(shown);
    ARAssetManager* assets = ARAssetManager::instance.get();
    if (!assets)
        return;
    if (const Tile* t = currentTileInfo ? &*currentTileInfo : nullptr) {
        if (ImageTargetItem* item = imageTargetItem.get())
            item->updateLevelTextObject(Utils::playerLevelFromString(t->Level));
        showBadge(firstMintBadge, BADGE::BAGE_TYPE::MINT, assets->firstMintBadgePrefab, t->isFirstMint());
        showBadge(MVPModObject, BADGE::BAGE_TYPE::MVP_MOD, assets->MVPModPrefab, t->isMVP());

        isFindTheGold = t->isFindTheGold();
        if (isFindTheGold) {
            // The click callback is set only when the button is made; on later tiles the same
            // button is just switched on or off below.
            if (!changeGoldButtonObject && showBadge(changeGoldButtonObject, BADGE::BAGE_TYPE::FIND_THE_GOLD,
                                                     assets->changeGoldButtonPrefab, true))
                onButtonClicked(*changeGoldButtonObject, [this] { onChangeGoldBtnClicked(); });
            // ToggleGoldMaterial flips the material, so isGold is checked first: a unit that is
            // already gold would otherwise lose it. A tile without the gold feature flips a gold
            // unit back.
            if (bUnit && Utils::isFindTheGoldModOutfit(t) && !bUnit->isGold)
                bUnit->ToggleGoldMaterial();
        } else if (bUnit && bUnit->isGold) {
            bUnit->ToggleGoldMaterial();
        }
        if (GameObject* gold = changeGoldButtonObject.get())
            gold->SetActive(isFindTheGold);

        // The autograph hangs on this object itself, not on a ring slot, so it does not go through
        // showBadge.
        const bool autographed = t->isAutograph() || alwayShowAutograph;
        if (autographed && !autographObject)
            autographObject = assets->instantiate(assets->autographPrefab, &gameObject());
        if (GameObject* autograph = autographObject.get())
            autograph->SetActive(autographed);
    }
    if (bUnit && bUnit->materials.size() > 1 && !changeUniformButtonObject &&
        showBadge(changeUniformButtonObject, BADGE::BAGE_TYPE::CHANGE_UNIFORM,
                  assets->changeUniformButtonPrefab, true))
        onButtonClicked(*changeUniformButtonObject, [this] { onChangeUniformBtnClicked(); });
    // The count follows the chosen level: of three tiles with just one at that level, the count is
    // 1 and no button is made.
    const std::size_t count = tileInfos().size();
    if (count > 1 && !TTNButtonObject &&
        showBadge(TTNButtonObject, BADGE::BAGE_TYPE::CHANGE_BAR_CODE, assets->TTNButtonPrefab, true))
        onTTNButton(*TTNButtonObject, static_cast<int>(count), [this] { onChangeBarcodeClicked(); });
}

void BadgeManager::onChangeGoldBtnClicked() {
    BaseUnit* unit = baseUnit.get();
    if (!unit)
        return;
    unit->ToggleGoldMaterial();
    // Saved after the toggle, so isGold is already the new state.
    Utils::saveFindTheGoldOutfit(currentTileInfo ? &*currentTileInfo : nullptr, unit->isGold);
}

void BadgeManager::onChangeUniformBtnClicked() {
    if (BaseUnit* unit = baseUnit.get())
        unit->changeUniform();
}

// Applies the same level filter as tileInfos, but collects pointers to changeable tiles, as the
// popup takes them.
void BadgeManager::onChangeBarcodeClicked() {
    std::vector<Tile*> tiles;
    Tile* shown = nullptr;
    for (Tile& tile : _allTileInfos) {
        if (_checkLevel && Utils::playerLevelFromString(tile.Level) != selectedLevel)
            continue;
        tiles.push_back(&tile);
        // currentTileInfo is a copy, so its address matches no tile in the list; the shown one is
        // found by _id.
        if (currentTileInfo && tile._id == currentTileInfo->_id)
            shown = &tile;
    }
    Ref<BadgeManager> self = this;
    TTNListPopup::Create(std::move(tiles), shown, [self](TTNListPopup& popup) {
        if (!self)
            return;
        // Held in a member so that the choice still arrives after this callback has returned; a
        // new popup's subscription replaces the earlier one.
        self->tileSelected_ = popup.OnTileSelected.subscribe([self](Tile& chosen) {
            if (!self)
                return;
            self->updateWithTileInfo(&chosen, self->baseUnit.get());
        });
    });
}

} // namespace tromo
