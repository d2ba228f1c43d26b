/*
 * Shows one tile's mods in a popup that replaces an earlier one. Create hands the tile over, init
 * sets the titles and starts fill, and fill builds the rows after waiting for the templates that
 * Awake requested. Awake has to run before init, since without its load the wait ends at once and
 * no row is added.
 */
#include "roster_ui/ModsDetailsPopup.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "registration/ReplacingPopup.h"
#include "roster_ui/ModsDetailsPopupItem.h"

namespace tromo {

using namespace platform;

Ref<ModsDetailsPopup> ModsDetailsPopup::instance;

void ModsDetailsPopup::bind(TypeBuilder<ModsDetailsPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(titleTMP)
        .TROMO_FIELD(subTitleTMP)
        .TROMO_FIELD(itemPrefab)
        .TROMO_FIELD(sepPrefab)
        .TROMO_FIELD(itemParents)
        .TROMO_METHOD(close);
}

void ModsDetailsPopup::Create(Tile tile) {
    // The callback holds its own copy of the tile, so the caller's need not outlive this call.
    openReplacing("ModsDetailsPopup", instance,
                  [tile = std::move(tile)](ModsDetailsPopup& popup) { popup.init(tile); });
}

void ModsDetailsPopup::Awake() {
    column_.load(itemPrefab, sepPrefab);
}

void ModsDetailsPopup::OnDestroy() {
    column_.release();
    // A newer popup may already be registered here, and its reference must survive the end of this
    // one.
    if (instance.get() == this)
        instance = nullptr;
}

void ModsDetailsPopup::init(const Tile& newTile) {
    tile = newTile;
    if (Text* title = titleTMP.get())
        title->setText("MODS assigned to " + tile.Player + " " + tile.Level);
    if (Text* subTitle = subTitleTMP.get())
        subTitle->setText(tile._id);
    StartRoutine(fill());
}

Routine ModsDetailsPopup::fill() {
    co_await column_.templatesLoaded();
    // Clearing after the wait removes the rows of an earlier fill and restarts the column at the
    // top just before it is filled.
    column_.clear(items, seps);
    if (!tile.Mods)
        co_return;
    GameObject* parent = itemParents ? itemParents.get() : &gameObject();
    // The layout is worked out from the objects whenever it is drawn, so the new entries need no refresh.
    for (const Mod& mod : *tile.Mods) {
        GameObject* object = column_.add(*parent, items, seps);
        if (!object)
            co_return;
        object->setName(mod.Name);
        if (ModsDetailsPopupItem* entry = object->GetComponent<ModsDetailsPopupItem>())
            entry->init(mod);
    }
}

void ModsDetailsPopup::close() {
    Close();
}

} // namespace tromo
