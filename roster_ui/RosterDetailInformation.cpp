/*
 * Fills the text side of the tile details from one RosterItem and answers its buttons. setRoster
 * stores the item and repaints everything, while showCopy repaints only the texts that depend on
 * the current copy. Both choosers, the embedded list and the popup, end the same way: they point
 * the item's currentTile at the chosen tile, repaint and then call OnTileSelected. Handlers that
 * need the item read currentRosterItem again at each press and do nothing while it is empty.
 */
#include "roster_ui/RosterDetailInformation.h"

#include "app/SceneMgr.h"
#include "app/ToastMsg.h"
#include "data/NameMatching.h"
#include "platform/engine/Device.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "registration/DeregisterTilePopup.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/ListTTN.h"
#include "roster_ui/RosterFavoriteNotification.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterItem.h"
#include "roster_ui/RosterTromos.h"
#include "roster_ui/RosterVersusValues.h"
#include "roster_ui/TTNListPopup.h"

namespace tromo {

using namespace platform;

namespace {
void setText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.get())
        t->setText(std::move(value));
}
void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get())
        o->SetActive(active);
}
// An item without tiles or without a current tile counts as not owned, just like a demo copy.
// setRoster then hides the id panel, the chooser and the favourite button.
bool holdsOwnCopy(const RosterItem& item) {
    return !item.tiles.empty() && item.currentTile && !item.currentTile->isDemoRoster;
}
} // namespace

void RosterDetailInformation::bind(TypeBuilder<RosterDetailInformation>& b) {
    b.TROMO_FIELD(nameTxt)
        .TROMO_FIELD(levelTxt)
        .TROMO_FIELD(TTN_Panel)
        .TROMO_FIELD(listTTN)
        .TROMO_FIELD(tromoIdTxt)
        .TROMO_FIELD(copyCodeToastMsg)
        .TROMO_FIELD(Basic_Panel)
        .TROMO_FIELD(seriesTxt)
        .TROMO_FIELD(typeTxt)
        .TROMO_FIELD(cpTxt)
        .TROMO_FIELD(VS_Panel)
        .TROMO_FIELD(ballinValues)
        .TROMO_FIELD(softValues)
        .TROMO_FIELD(Tromos_Panel)
        .TROMO_FIELD(tromos)
        .TROMO_FIELD(favouriteButton)
        .TROMO_FIELD(favouriteIconImg)
        .TROMO_FIELD(deregisterText)
        .TROMO_FIELD(favoriteNotification)
        .TROMO_FIELD(favoriteColor)
        .TROMO_FIELD(notFavoriteColor)
        .TROMO_METHOD(DeregisterClicked)
        .TROMO_METHOD(onCodeClicked)
        .TROMO_METHOD(onListTTNClicked)
        .TROMO_METHOD(onTromoAnyWhereClicked)
        .TROMO_METHOD(onFavoriteClicked);
}

void RosterDetailInformation::setRoster(RosterItem& item) {
    currentRosterItem = &item;
    setText(nameTxt, item.PlayerName());
    // The copy's own level text comes first; the item's Level() is turned into text only when
    // there is no current copy or its Level is empty.
    setText(levelTxt, item.currentTile && !item.currentTile->Level.empty()
                          ? item.currentTile->Level
                          : std::string(Utils::playerLevelToStr(item.Level())));
    if (Image* mark = favouriteIconImg.get())
        mark->color = item.isFavorite() ? favoriteColor : notFavoriteColor;
    setActive(favouriteButton, holdsOwnCopy(item));

    setActive(TTN_Panel, holdsOwnCopy(item));
    if (ListTTN* chooser = listTTN.get()) {
        // One copy leaves nothing to choose, so the chooser needs at least two tiles.
        const bool choose = holdsOwnCopy(item) && item.tiles.size() >= 2;
        chooser->gameObject().SetActive(choose);
        if (choose) {
            chooser->OnTileSelected = [this](Tile& tile) { chooseCopy(tile); };
            chooser->init(item.tiles, item.currentTile);
        }
    }
    showCopy(item);

    const MasterTile* master = item.masterTile;
    // Without a master tile the three panels are hidden, and the type, versus values and features
    // below keep what they last held.
    setActive(Basic_Panel, master != nullptr);
    setActive(VS_Panel, master != nullptr);
    setActive(Tromos_Panel, master != nullptr);
    if (master) {
        setText(typeTxt, master->TYPE);
        if (RosterVersusValues* values = ballinValues.get())
            values->setValues(master->BallinVS);
        if (RosterVersusValues* values = softValues.get())
            values->setValues(master->SoftVS);
        if (RosterTromos* features = tromos.get())
            features->SetTromos(master->Tromos);
    }
}

// Expects item.currentTile to be set already. With no current copy the id is empty and the CP
// reads 0.
void RosterDetailInformation::showCopy(RosterItem& item) {
    const std::string id = item.currentTile ? item.currentTile->_id : std::string();
    setText(tromoIdTxt, id);
    setText(deregisterText, "DE-REGISTER " + id);
    setText(seriesTxt, item.Series());
    setText(cpTxt, item.currentTile ? std::to_string(item.currentTile->CP) : std::string("0"));
}

// Calls showCopy and not setRoster, because setRoster would init the chooser again from inside its
// own selection callback. The item keeps the address of the tile, so the tile has to outlive its
// time as the current copy.
void RosterDetailInformation::chooseCopy(Tile& tile) {
    RosterItem* item = currentRosterItem.get();
    if (!item)
        return;
    item->currentTile = &tile;
    showCopy(*item);
    if (OnTileSelected)
        OnTileSelected(tile);
}

void RosterDetailInformation::DeregisterClicked() {
    RosterItem* item = currentRosterItem.get();
    if (item && item->currentTile)
        DeregisterTilePopup::Create(item->currentTile->_id);
}

void RosterDetailInformation::onCodeClicked() {
    // The id is taken from the text on screen, so the user gets exactly what is shown; without a
    // text object the clipboard receives an empty string.
    if (Device* device = services().device)
        device->setClipboard(tromoIdTxt ? tromoIdTxt->text : std::string());
    if (ToastMsg* toast = copyCodeToastMsg.get())
        toast->show("");
}

void RosterDetailInformation::onListTTNClicked() {
    RosterItem* item = currentRosterItem.get();
    if (!item)
        return;
    TTNListPopup::Create(item->tiles, item->currentTile,
                         [this, self = Ref<RosterDetailInformation>(this)](TTNListPopup& popup) {
                             // The details may be gone by the time the popup is handed over, so
                             // self is tested before a member is touched. The subscription is a
                             // member, so opening the list again replaces the earlier one.
                             if (!self)
                                 return;
                             // NOTE: the panel is shown again for the chosen copy (its id, the embedded
                             // chooser, the badges), not only the item's current copy changed, so that it
                             // never shows the previous copy's id.
                             copyListChoice_ = popup.OnTileSelected.subscribe([this](Tile& tile) {
                                 RosterItem* chosenFor = currentRosterItem.get();
                                 if (!chosenFor)
                                     return;
                                 chosenFor->currentTile = &tile;
                                 // The repaint comes before the event, so a listener finds the
                                 // details already showing the chosen copy.
                                 setRoster(*chosenFor);
                                 if (OnTileSelected)
                                     OnTileSelected(tile);
                             });
                         });
}

void RosterDetailInformation::onTromoAnyWhereClicked() {
    RosterItem* item = currentRosterItem.get();
    SceneMgr* scenes = SceneMgr::instance.get();
    if (!item || !scenes)
        return;
    // The tile is copied into the optional, so the receiver does not depend on the item's pointer;
    // an item without a current copy passes nullopt.
    scenes->PushTromoAnywhere(item->currentTile ? std::optional<Tile>(*item->currentTile) : std::nullopt);
}

void RosterDetailInformation::onFavoriteClicked() {
    RosterItem* item = currentRosterItem.get();
    if (!item)
        return;
    // The page marks every copy, stores the mark for the user's own copies and moves the item among the
    // favourites; an item always lives on the page.
    if (RosterHomeContentContainer* page = RosterHomeContentContainer::instance.get())
        page->setFavorite(*item, !item->isFavorite());
    // The mark is read back after the page has changed it, so the notice tells the new state.
    if (RosterFavoriteNotification* notice = favoriteNotification.get())
        notice->show(item->isFavorite());
    // The page's refresh clears the item's tiles and binds them again, so the copy texts are
    // repainted along with the mark's colour.
    setRoster(*item);
}

} // namespace tromo
