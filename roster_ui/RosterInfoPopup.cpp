/*
 * Shows one roster item in a popup that slides up over a dimmed cover and slides away on closing.
 * Create loads the template and, once it is ready, records the popup in Instance and hands the
 * item to setRoster, which fills the model, badges and information panel. Awake and Start run the
 * entrance and subscribe to the back key and roster events, whose handlers call setRoster again or
 * leave through OnBackeyPressed. That path plays the exit slide first and calls Close when it
 * ends.
 */
#include "roster_ui/RosterInfoPopup.h"

#include "app/BackKeyController.h"
#include "app/SceneMgr.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterDetailBadges.h"
#include "roster_ui/RosterDetailInformation.h"
#include "roster_ui/RosterItem.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<RosterInfoPopup> RosterInfoPopup::Instance;

// tesselonMeshRenderer and currentRosterItem are not registered, because setRoster assigns them at
// run time.
void RosterInfoPopup::bind(TypeBuilder<RosterInfoPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(showDuration)
        .TROMO_FIELD(cover)
        .TROMO_FIELD(container)
        .TROMO_FIELD(renderTextureObject)
        .TROMO_FIELD(tesselonMeshRenderer360)
        .TROMO_FIELD(tesselonMeshRenderer512)
        .TROMO_FIELD(badges)
        .TROMO_FIELD(detailInformation)
        .TROMO_FIELD(deregisterButton)
        .TROMO_METHOD(OnBackeyPressed)
        .TROMO_METHOD(OnARViewerClicked)
        .TROMO_METHOD(OnTromoAnyWhereClicked);
}

namespace {

// Inactive images are searched too, since RosterInfoTileRotate switches off the face turned away
// and both are needed here. With fewer than two images the model stays as it is.
void showFaces(GameObject& model, const std::string& front, const std::string& back) {
    const std::vector<Image*> faces = model.GetComponentsInChildren<Image>(true);
    if (faces.size() < 2)
        return;
    faces[0]->sprite = front;
    faces[0]->color = Color::white();
    faces[1]->sprite = back;
    // Without back artwork the back face is plain black.
    faces[1]->color = back.empty() ? Color::black() : Color::white();
}

} // namespace

void RosterInfoPopup::Create(RosterItem& item) {
    if (RosterInfoPopup* open = Instance.get()) {
        // Cleared before Close, so Instance does not refer to a popup that is going away while the
        // next one loads.
        Instance = nullptr;
        open->Close();
    }
    // The item is held by a Ref because it can be destroyed before the template arrives; get()
    // then gives null.
    GeneralCreate("RosterInfoPopup", [ref = Ref<RosterItem>(&item)](GameObject& object) {
        RosterInfoPopup* popup = object.GetComponent<RosterInfoPopup>();
        RosterItem* shown = ref.get();
        if (!popup)
            return;
        if (!shown) {
            // The item went while the template loaded: there is nothing to show.
            popup->Close();
            return;
        }
        // Two Create calls can both find Instance empty while their templates load. The popup that
        // arrives second then closes the first here.
        if (RosterInfoPopup* other = Instance.get(); other && other != popup)
            other->Close();
        Instance = popup;
        popup->setRoster(*shown);
    });
}

// The panel rests at plus this value and hides at minus it: with a root 1920 high it travels from
// -960 to 960.
float RosterInfoPopup::halfHeight() const {
    const RectTransform* root = gameObject().rectTransform();
    return root ? uiFrame(*root).rect.height / 2 : 0;
}

void RosterInfoPopup::fadeCover(float alpha) {
    // The running fade is stopped first, or two tweens would write the same alpha. The new one
    // starts from the current alpha, so closing halfway through the entrance does not jump.
    coverTween_.Kill();
    Ref<Image> image = cover;
    if (!image)
        return;
    coverTween_ = Tween::To([image] { return image ? image->color.a : 0.0f; },
                            [image](float a) {
                                if (image)
                                    image->color.a = a;
                            },
                            alpha, showDuration)
                      .SetLink(Ref<Object>(image.get()));
}

// Returns an empty tween when there is no panel, which OnBackeyPressed takes as the signal to
// close at once.
Tween RosterInfoPopup::slideTo(float y) {
    slideTween_.Kill();
    Ref<RectTransform> panel = container;
    if (!panel)
        return {};
    slideTween_ = Tween::To([panel] { return panel ? panel->anchoredPosition.y : 0.0f; },
                            [panel](float v) {
                                if (panel)
                                    panel->anchoredPosition.y = v;
                            },
                            y, showDuration)
                      .SetLink(Ref<Object>(panel.get()));
    return slideTween_;
}

void RosterInfoPopup::Awake() {
    // The back key is handled here, so that closing slides the panel away like the close button.
    isRemoveOnBackKey = false;
    if (BackKeyController* keys = BackKeyController::Instance.get())
        backKey_ = keys->OnBackeyPressed.subscribe([this] { OnBackeyPressed(); });
    if (Image* image = cover.get())
        image->color.a = 0;
    fadeCover(0.5f);
    // The panel starts in its hidden position, so the slide begun in Start has its full distance
    // to cover.
    if (RectTransform* panel = container.get())
        panel->anchoredPosition.y = -halfHeight();
}

void RosterInfoPopup::Start() {
    BasePopup::Start();
    slideTo(halfHeight());
    RosterManager* roster = RosterManager::instance.get();
    if (!roster)
        return;
    redeemed_ = roster->onRedeemSuccess.subscribe([this](const RedeemResult&) {
        RosterItem* item = currentRosterItem.get();
        const RosterManager* current = RosterManager::instance.get();
        if (!item || !current)
            return;
        const auto tiles = current->getRosterResult().AllTiles();
        // Copies are matched by SKU, so redeeming one of two copies refreshes the popup, and
        // redeeming the last one closes it.
        const bool stillHeld =
            std::any_of(tiles.begin(), tiles.end(), [&](const Tile& t) { return t.SKU == item->SKU(); });
        if (stillHeld)
            setRoster(*item);
        else
            OnBackeyPressed();
    });
    rosterChanged_ = roster->onGetRoster.subscribe([this](const Roster&) {
        if (RosterItem* item = currentRosterItem.get())
            setRoster(*item);
    });
}

void RosterInfoPopup::OnDestroy() {
    // A replaced popup may be destroyed after its successor has registered, so it clears Instance
    // only if that is still itself.
    if (Instance.get() == this)
        Instance = nullptr;
    coverTween_.Kill();
    slideTween_.Kill();
}

// Runs again on each roster event, so it sets both models and the button either way instead of
// relying on their earlier state.
void RosterInfoPopup::setRoster(RosterItem& item) {
    currentRosterItem = &item;
    GameObject* model512 = tesselonMeshRenderer512.get();
    GameObject* model360 = tesselonMeshRenderer360.get();
    tesselonMeshRenderer = item.is512() ? model512 : model360;
    if (model512)
        model512->SetActive(item.is512());
    if (model360)
        model360->SetActive(!item.is512());

    const std::string art = item.initialSprite ? item.initialSprite->name : std::string();
    GameObject* model = tesselonMeshRenderer.get();
    if (item.isDemoRoster()) {
        if (GameObject* button = deregisterButton.get())
            button->SetActive(false);
        if (model)
            showFaces(*model, art, art);
    } else {
        if (GameObject* button = deregisterButton.get())
            button->SetActive(!item.tiles.empty());
        // Without artwork, the faces of an item that is not a demo keep what they showed before.
        if (model && !art.empty()) {
            const RosterManager* roster = RosterManager::instance.get();
            const PicturePtr back = roster ? roster->getBackSprite(art) : nullptr;
            showFaces(*model, art, back ? back->name : std::string());
        }
    }

    if (RosterDetailBadges* modBadges = badges.get()) {
        const bool shown = !item.isDemoRoster() && !item.tiles.empty();
        modBadges->gameObject().SetActive(shown);
        if (shown)
            modBadges->setRoster(item);
    }
    if (RosterDetailInformation* information = detailInformation.get()) {
        // Set before the panel is filled, so a selection made during filling would also reach
        // chooseCopy.
        information->OnTileSelected = [this](Tile& tile) { chooseCopy(tile); };
        information->setRoster(item);
    }
}

void RosterInfoPopup::chooseCopy(Tile& tile) {
    RosterItem* item = currentRosterItem.get();
    if (!item)
        return;
    // Stores the address, not a copy, so the tile must stay in place while the item refers to it.
    item->currentTile = &tile;
    if (RosterDetailBadges* modBadges = badges.get())
        modBadges->setRoster(*item);
}

void RosterInfoPopup::OnBackeyPressed() {
    // A second press would kill the exit slide along with its completion handler, so later calls
    // are ignored.
    if (closing_)
        return;
    closing_ = true;
    backKey_ = {};
    fadeCover(0);
    Tween slide = slideTo(-halfHeight());
    if (!slide.isActive()) {
        Close();
        return;
    }
    slide.OnComplete([self = Ref<RosterInfoPopup>(this)] {
        if (RosterInfoPopup* popup = self.get())
            popup->Close();
    });
}

void RosterInfoPopup::OnARViewerClicked() {
    RosterItem* item = currentRosterItem.get();
    SceneMgr* scenes = SceneMgr::instance.get();
    if (!item || !scenes)
        return;
    // The viewer is given a copy of the chosen tile, or nullopt when the item has no current one.
    scenes->PushARViewer(item->currentTile ? std::optional<Tile>(*item->currentTile) : std::nullopt);
}

void RosterInfoPopup::OnTromoAnyWhereClicked() {
    if (RosterDetailInformation* information = detailInformation.get())
        information->onTromoAnyWhereClicked();
}

} // namespace tromo
