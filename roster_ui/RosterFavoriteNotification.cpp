/*
 * Plays the banner as one tween sequence: the frame is put at endPos, switched on, slid to
 * startPos, held there, slid back and switched off. The tween member holds the running sequence,
 * and a new show, close or destruction kills it, so two runs never move the frame together.
 */
#include "roster_ui/RosterFavoriteNotification.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void RosterFavoriteNotification::bind(TypeBuilder<RosterFavoriteNotification>& b) {
    b.TROMO_FIELD(disableSprite)
        .TROMO_FIELD(disableMessage)
        .TROMO_FIELD(activeSprite)
        .TROMO_FIELD(activeMessage)
        .TROMO_FIELD(messageFrameImg)
        .TROMO_FIELD(messageText)
        .TROMO_FIELD(startPos)
        .TROMO_FIELD(endPos)
        .TROMO_METHOD(close);
}

namespace {
// Both callbacks go through a Ref, so a step that comes after the frame is gone touches nothing.
Tween slide(RectTransform& frame, Vector2 to, float seconds, Ease ease) {
    Ref<RectTransform> ref(&frame);
    return Tween::To([ref] { return ref ? ref->anchoredPosition : Vector2{}; },
                     [ref](Vector2 p) {
                         if (ref)
                             ref->anchoredPosition = p;
                     },
                     to, seconds)
        .SetEase(ease)
        .SetLink(Ref<Object>(&frame));
}
} // namespace

void RosterFavoriteNotification::show(bool isActive) {
    Image* frameImage = messageFrameImg.get();
    RectTransform* frame = frameImage ? frameImage->gameObject().rectTransform() : nullptr;
    if (!frame)
        return;
    frameImage->sprite = isActive ? activeSprite : disableSprite;
    if (Text* text = messageText.get())
        text->setText(isActive ? activeMessage : disableMessage);
    // A banner still on show jumps to endPos in close and rests there for 0.1 seconds, so the new
    // message slides in afresh.
    const bool wasShown = frameImage->gameObject().activeSelf();
    close();
    Ref<GameObject> object(&frameImage->gameObject());
    tween = Sequence::Create();
    if (wasShown)
        tween.AppendInterval(0.1f);
    tween.AppendCallback([this, object] {
        if (!object)
            return;
        // The position is set before the object is switched on, so the banner does not flash up in
        // an old place.
        if (RectTransform* r = object->rectTransform())
            r->anchoredPosition = endPos;
        object->SetActive(true);
    });
    tween.Append(slide(*frame, startPos, kSlideSeconds, Ease::OutSine));
    // The slides and the hold take 0.5 + 3 + 0.5 = 4 seconds.
    tween.AppendInterval(kShownSeconds);
    tween.Append(slide(*frame, endPos, kSlideSeconds, Ease::InSine));
    tween.AppendCallback([object] {
        if (object)
            object->SetActive(false);
    });
    tween.SetLink(Ref<Object>(this));
}

// Moves the frame away at once but leaves its object active, so the next show counts it as shown.
void RosterFavoriteNotification::close() {
    tween.Kill();
    if (Image* frameImage = messageFrameImg.get())
        if (RectTransform* frame = frameImage->gameObject().rectTransform())
            frame->anchoredPosition = endPos;
}

void RosterFavoriteNotification::OnDestroy() {
    tween.Kill();
}

} // namespace tromo
