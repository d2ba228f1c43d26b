/*
 * Drops a new tile's card in with a spin, then flies it into the grid item that stands for the
 * tile. Create keeps the opening routine, and Init starts the arrival once the popup exists.
 * onCloseClick, refused while the spin runs, scrolls the grid and hands over to flyToItem, which
 * aims afresh in each frame through itemPlacement. The pulse and Close follow the flight, and
 * OnDestroy stops the tweens, frees the static slot and reports onClosed. Card positions are
 * layout units counted from the popup's lower left corner.
 */
#include "registration/NewAcquiredTilesPopup.h"

#include "audio/AudioManager.h"
#include "data/Definitions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "registration/CardItem.h"
#include "registration/ReplacingPopup.h"

namespace tromo {

using namespace platform;

Ref<NewAcquiredTilesPopup> NewAcquiredTilesPopup::instance;
RoutineHandle NewAcquiredTilesPopup::creation_;

void NewAcquiredTilesPopup::bind(TypeBuilder<NewAcquiredTilesPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(tileCard).TROMO_METHOD(onCloseClick);
}

void NewAcquiredTilesPopup::Create(NewTileTarget item,
                                   std::function<void(NewAcquiredTilesPopup&)> onCompleted) {
    // The handle is kept so that exists() can answer true while the template is still loading and
    // `instance` is empty.
    creation_ = openReplacing(
        "NewAcquiredTilesPopup", instance,
        [item = std::move(item), onCompleted = std::move(onCompleted)](NewAcquiredTilesPopup& popup) mutable {
            popup.Init(std::move(item));
            if (onCompleted)
                onCompleted(popup);
        });
}

bool NewAcquiredTilesPopup::exists() {
    if (instance)
        return true;
    Engine* engine = Engine::find();
    return engine && creation_ && engine->routines().isRunning(creation_);
}

Rect NewAcquiredTilesPopup::screenArea() const {
    const RectTransform* root = gameObject().rectTransform();
    return root ? uiFrame(*root).rect : Rect{};
}

void NewAcquiredTilesPopup::Init(NewTileTarget item) {
    targetItem = std::move(item);
    // Without a card only the target is stored; a later tap then ends in flyToItem's plain Close.
    CardItem* card = tileCard.get();
    if (!card)
        return;
    card->init(targetItem.currentTile);
    RectTransform* cardRect = card->gameObject().rectTransform();
    if (!cardRect)
        return;
    Transform* art = card->image ? &card->image->transform() : nullptr;
    // Tweens left from an earlier Init are stopped first, or they would go on writing the values
    // set below.
    showTween.Kill();
    DOKill(*cardRect);
    if (art) {
        DOKill(*art);
        art->localScale = Vector3::one();
    }

    // From just above the top edge, horizontally centred, to the middle of the screen.
    const Rect area = screenArea();
    cardRect->anchorMin = cardRect->anchorMax = {0, 0};
    // With both anchors at the lower left corner, an area of 1080 by 1920 and a card 400 high give
    // a start of (540, 2120) and a middle of (540, 960).
    cardRect->anchoredPosition = {area.width / 2, area.height + cardRect->sizeDelta.y / 2};
    cardRect->localScale = Vector3::zero();
    const Vector2 middle{area.width / 2, area.height / 2};
    // The link ends the tween together with the card's object, on which the captured raw pointer
    // depends.
    Tween::To([cardRect] { return cardRect->anchoredPosition; },
              [cardRect](Vector2 at) { cardRect->anchoredPosition = at; }, middle, kArriveSeconds)
        .SetLink(Ref<Object>(&card->gameObject()));
    DOScale(*cardRect, kArriveScale, kArriveSeconds);

    // The spin: the artwork turns edge-on and back, slower each time; a second in all.
    if (art) {
        // Three turns of 0.15, 0.35 and 0.5 seconds. onCloseClick refuses taps while this sequence
        // is active; a card without artwork has no spin and can be closed at once.
        showTween = Sequence::Create();
        showTween.Append(DOScaleX(*art, 0, 0.05f))
            .Append(DOScaleX(*art, 1, 0.1f))
            .Append(DOScaleX(*art, 0, 0.15f))
            .Append(DOScaleX(*art, 1, 0.2f))
            .Append(DOScaleX(*art, 0, 0.25f))
            .Append(DOScaleX(*art, 1, 0.25f))
            .SetLink(Ref<Object>(&card->gameObject()));
    }

    if (AudioManager* audio = AudioManager::Instance.get())
        audio->playSoundEffect(AUDIO::NEW_TESSELON_REGISTRATION);
}

void NewAcquiredTilesPopup::onCloseClick() {
    // isClosing is not set back here, so a second call starts no second scroll or flight.
    if (showTween.isActive() || isClosing)
        return;
    isClosing = true;
    // No second tap is taken while the card flies.
    if (GraphicRaycaster* raycaster = GetComponent<GraphicRaycaster>())
        raycaster->setEnabled(false);
    if (targetItem.scrollIntoView)
        targetItem.scrollIntoView();
    showTween.Kill();
    CardItem* card = tileCard.get();
    RectTransform* cardRect = card ? card->gameObject().rectTransform() : nullptr;
    // Where there was no spin to wait for, the arrival may still be moving the card; left running,
    // it would fight the flight over position and scale.
    if (cardRect) {
        DOKill(*cardRect);
        if (card->image)
            DOKill(card->image->transform());
    }
    flyToItem();
}

std::optional<NewAcquiredTilesPopup::Placement> NewAcquiredTilesPopup::itemPlacement() const {
    const RectTransform* item = targetItem.rect.get();
    const RectTransform* root = gameObject().rectTransform();
    const CardItem* card = tileCard.get();
    const RectTransform* cardRect = card ? card->gameObject().rectTransform() : nullptr;
    if (!item || !root || !cardRect)
        return std::nullopt;
    const UiFrame frame = uiFrame(*root);
    const Rect drawn = screenRect(*item);
    Placement placement;
    // The centre of the drawn rectangle goes from screen to layout units, and the frame's corner
    // is taken off to suit the card's lower left anchor.
    placement.position = frame.fromScreen({drawn.x + drawn.width / 2, drawn.y + drawn.height / 2}) -
                         Vector2{frame.rect.x, frame.rect.y};
    // A card 200 units wide under a frame scale of 2 draws 400 pixels wide, so an item drawn 100
    // pixels wide gives a scale of 0.25. A card without width keeps the default of 1.
    const float cardWidth = cardRect->sizeDelta.x * frame.scale.x;
    if (cardWidth > 0)
        placement.scale = drawn.width / cardWidth;
    return placement;
}

void NewAcquiredTilesPopup::flyToItem() {
    CardItem* card = tileCard.get();
    RectTransform* cardRect = card ? card->gameObject().rectTransform() : nullptr;
    if (!cardRect || !itemPlacement()) {
        // Nothing to fly into (the grid let the item go): the celebration simply ends.
        Close();
        return;
    }
    // The item may still move (the grid lays out the scrolled list in a later phase), so the flight aims at
    // where the item is drawn in each frame rather than where it was when the tap came.
    const Vector2 fromPosition = cardRect->anchoredPosition;
    const float fromScale = cardRect->localScale.x;
    // The getter and the setter share this value, which must outlive the call; it runs from 0 to 1
    // as the share of the way flown.
    auto progress = std::make_shared<float>(0.0f);
    Ref<NewAcquiredTilesPopup> self(this);
    flyTween_ = Tween::To([progress] { return *progress; },
                          [self, cardRect, progress, fromPosition, fromScale](float t) {
                              *progress = t;
                              const NewAcquiredTilesPopup* popup = self.get();
                              const auto to = popup ? popup->itemPlacement() : std::nullopt;
                              // An item lost in mid-flight leaves the card where it is; the
                              // completion below still closes the popup.
                              if (!to)
                                  return;
                              // Halfway from x 540 to x 100 the card is at 320, and its scale
                              // going from 2 to 0.25 is 1.125.
                              cardRect->anchoredPosition = fromPosition + (to->position - fromPosition) * t;
                              const float s = fromScale + (to->scale - fromScale) * t;
                              cardRect->localScale = {s, s, s};
                          },
                          1.0f, kFlySeconds)
                    .SetLink(Ref<Object>(&gameObject()))
                    .OnComplete([self] {
                        NewAcquiredTilesPopup* popup = self.get();
                        if (!popup)
                            return;
                        if (popup->targetItem.pulse)
                            popup->targetItem.pulse();
                        popup->Close();
                    });
}

void NewAcquiredTilesPopup::OnDestroy() {
    showTween.Kill();
    flyTween_.Kill();
    if (instance.get() == this)
        instance = nullptr;
    // The callback is taken out of the member before it runs, so it cannot run a second time.
    if (auto closed = std::exchange(onClosed, nullptr))
        closed();
}

} // namespace tromo
