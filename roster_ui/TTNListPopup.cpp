/*
 * Runs the choice of a copy from opening to confirmation. Create closes a popup already open and,
 * once the new one is made, init resets the selection and starts build. That waits for the item
 * template, makes the items and listens to their toggles, which change only selectedTile and the
 * select button. Nothing is stored or announced until onSelectBtnClicked.
 */
#include "roster_ui/TTNListPopup.h"

#include "app/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "registration/DeregisterTilePopup.h"

namespace tromo {

using namespace platform;

Ref<TTNListPopup> TTNListPopup::instance;

void TTNListPopup::bind(TypeBuilder<TTNListPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(contentToggleGroup)
        .TROMO_FIELD(itemPrefab)
        .TROMO_FIELD(SelectBtn)
        .TROMO_METHOD(close)
        .TROMO_METHOD(deregisterSelection)
        .TROMO_METHOD(onSelectBtnClicked);
}

void TTNListPopup::Create(std::vector<Tile*> tiles, Tile* cTile,
                          std::function<void(TTNListPopup&)> onCompleted) {
    if (tiles.empty())
        return;
    if (TTNListPopup* open = instance.get()) {
        // Cleared before closing, so the outgoing popup is no longer the current one while it
        // closes.
        instance = nullptr;
        open->close();
    }
    GeneralCreate("TTNListPopup", [tiles = std::move(tiles), cTile,
                                   onCompleted = std::move(onCompleted)](GameObject& object) mutable {
        TTNListPopup* popup = object.GetComponent<TTNListPopup>();
        if (!popup)
            return;
        // Another Create may have finished while this popup was being made; the one completed last
        // stays.
        if (TTNListPopup* other = instance.get(); other && other != popup)
            other->close();
        instance = popup;
        popup->init(std::move(tiles), cTile);
        if (onCompleted)
            onCompleted(*popup);
    });
}

void TTNListPopup::init(std::vector<Tile*> tiles, Tile* cTile) {
    if (building_)
        StopRoutine(*std::exchange(building_, std::nullopt));
    // The handlers go before the items, so destroying old toggles cannot change the selection set
    // below.
    toggled_.clear();
    TTNItem::destroyList(toggleItems);
    currentTile = cTile;
    selectedTile = cTile;
    showSelection();
    building_ = StartRoutine(build(std::move(tiles)));
}

Routine TTNListPopup::build(std::vector<Tile*> tiles) {
    Ref<TTNListPopup> self(this);
    const auto load = template_.load(itemPrefab);
    co_await load;
    if (!self)
        co_return;
    building_.reset();
    if (!load.succeeded()) {
        Log::error("the copy list popup cannot load its item template " + itemPrefab);
        co_return;
    }
    ToggleGroup* group = contentToggleGroup.get();
    GameObject& parent = group ? group->gameObject() : gameObject();
    // makeList has already set the starting states by the time the handlers are added, so building
    // the list does not alter selectedTile.
    for (TTNItem* item : TTNItem::makeList(template_, parent, group, tiles, currentTile)) {
        toggleItems.emplace_back(item);
        toggled_.push_back(
            item->toggle()->onValueChanged.subscribe([this, ref = Ref<TTNItem>(item)](bool on) {
                TTNItem* target = ref.get();
                if (!target)
                    return;
                // Moving from copy A to B works in either event order. Off then on gives null,
                // then B; on then off gives B, and A's off is ignored because A is no longer
                // selected. Switching off the selected copy alone leaves no selection.
                if (on)
                    selectedTile = target->tile;
                else if (selectedTile == target->tile)
                    selectedTile = nullptr;
                showSelection();
            }));
    }
}

void TTNListPopup::showSelection() {
    Utils::setButtonInteractable(SelectBtn.get(), selectedTile != nullptr, 1.0f, 0.5f);
}

void TTNListPopup::close() {
    Close();
}

void TTNListPopup::deregisterSelection() {
    if (selectedTile && !selectedTile->_id.empty()) {
        DeregisterTilePopup::Create(selectedTile->_id);
        close();
    }
}

void TTNListPopup::onSelectBtnClicked() {
    // Confirming the copy that was already current only closes the popup, with nothing stored or
    // announced. A new choice is saved under its SKU before listeners hear of it, so they can
    // already read it from the preferences.
    if (Tile* chosen = selectedTile; chosen && chosen != currentTile) {
        if (Preferences* prefs = services().preferences)
            prefs->setString(chosen->getSKU(), chosen->_id);
        OnTileSelected.invoke(*chosen);
    }
    close();
}

void TTNListPopup::OnDestroy() {
    // A replaced popup can be destroyed after its successor has registered, and must not clear the
    // successor's entry.
    if (instance.get() == this)
        instance = nullptr;
    template_.release();
}

} // namespace tromo
