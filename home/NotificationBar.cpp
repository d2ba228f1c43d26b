/*
 * Shows one notification as a bar that fades in while it slides, runs its text across kPasses
 * times and then closes itself. show() closes a bar that is already up, makes a new one from the
 * manager's template and calls init before animate, which needs the record and the text to
 * measure. One member holds the current tween sequence: close() kills the running one and puts a
 * leaving sequence in its place, which destroys the object at its end. The tween callbacks test a
 * Ref, so they do nothing once the bar is gone.
 */
#include "home/NotificationBar.h"

#include "home/HomeNotificationManager.h"
#include "input/DragSwipe.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Screen.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

Ref<NotificationBar> NotificationBar::instance;

void NotificationBar::bind(TypeBuilder<NotificationBar>& b) {
    b.TROMO_FIELD(messageText)
        .TROMO_FIELD(messageRect)
        .TROMO_FIELD(canvasGroup)
        .TROMO_METHOD(onNotificationClicked);
}

// Keeps the speed the same for short and long texts, with textDuration as the time for one screen
// width. A text 500 wide on a screen of 1000 with a duration of 10 gets 10 * 1.5 = 15 seconds;
// from a start at 0 it travels 1500, which is 100 a second. The screen width must not be zero.
float NotificationBar::passSeconds(float textDuration, float textWidth, float screenWidth) {
    return textDuration * (textWidth / screenWidth + 1);
}

NotificationBar* NotificationBar::show(std::shared_ptr<NotificationInfo> info) {
    // Tested before the bar on screen is touched, so an expired or empty notification does not
    // close it.
    if (!info || !info->isAvailable() || info->text.empty())
        return nullptr;
    if (NotificationBar* shown = instance.get())
        shown->close();
    const HomeNotificationManager* manager = HomeNotificationManager::instance.get();
    const Prefab* bar = manager ? manager->barTemplate() : nullptr;
    if (!bar)
        return nullptr;
    GameObject* object = Instantiate(*bar);
    NotificationBar* created = object ? object->GetComponent<NotificationBar>() : nullptr;
    if (!created) {
        Log::error("the notification bar's template has no bar");
        if (object)
            Engine::current().Destroy(object);
        return nullptr;
    }
    instance = created;
    created->init(std::move(info));
    created->animate();
    return created;
}

void NotificationBar::init(std::shared_ptr<NotificationInfo> shown) {
    info = std::move(shown);
    if (Text* text = messageText.get()) {
        // Set before measuring, since the preferred size depends on the text.
        text->text = info->text;
        if (RectTransform* rect = messageRect ? messageRect->rectTransform() : nullptr)
            rect->sizeDelta = {text->preferredWidth(), text->preferredHeight()};
    }
    // Without a DragSwipe the bar still runs, but cannot be swiped away.
    if (DragSwipe* swipe = canvasGroup ? canvasGroup->GetComponent<DragSwipe>() : nullptr)
        swipe_ = swipe->OnSwipeUpRight.subscribe([this] { onUserSwipeUp(); });
}

RectTransform* NotificationBar::barRect() const {
    return canvasGroup ? canvasGroup->gameObject().rectTransform() : nullptr;
}

void NotificationBar::animate() {
    tween.Kill();
    CanvasGroup* group = canvasGroup.get();
    RectTransform* bar = barRect();
    RectTransform* moving = messageRect ? messageRect->rectTransform() : nullptr;
    if (!group || !bar || !moving)
        return;
    group->alpha = 0;
    const float screenWidth = static_cast<float>(Screen::width());
    const float textWidth = messageText ? messageText->preferredWidth() : 0.0f;
    // Read before anything moves, because each pass begins by putting the text back here.
    const float startX = moving->anchoredPosition.x;
    const float endX = -(textWidth + screenWidth);
    const float pass = passSeconds(info->TextDuration, textWidth, screenWidth);
    Ref<NotificationBar> self = this;
    const auto alpha = [self] { return self && self->canvasGroup ? self->canvasGroup->alpha : 0.0f; };
    const auto setAlpha = [self](float a) {
        if (self && self->canvasGroup)
            self->canvasGroup->alpha = a;
    };
    const auto barY = [self] { return self && self->barRect() ? self->barRect()->anchoredPosition.y : 0.0f; };
    const auto setBarY = [self](float y) {
        if (self && self->barRect())
            self->barRect()->anchoredPosition.y = y;
    };
    const auto textX = [self] {
        return self && self->messageRect ? self->messageRect->rectTransform()->anchoredPosition.x : 0.0f;
    };
    const auto setTextX = [self](float x) {
        if (self && self->messageRect)
            self->messageRect->rectTransform()->anchoredPosition.x = x;
    };
    tween = Sequence::Create();
    // The slide is joined to the fade, so both run together and the first pass starts after them.
    tween.Append(Tween::To(alpha, setAlpha, 1, TWEEN_DURATION).SetEase(Ease::Linear))
        .Join(Tween::To(barY, setBarY, static_cast<float>(Screen::height()), TWEEN_DURATION)
                  .SetEase(Ease::Linear));
    for (int i = 0; i < kPasses; ++i) {
        tween.AppendCallback([setTextX, startX] { setTextX(startX); });
        tween.Append(Tween::To(textX, setTextX, endX, pass).SetEase(Ease::Linear));
    }
    tween.AppendCallback([self] {
        if (self)
            self->close();
    });
    tween.SetLink(Ref<Object>(&gameObject()));
}

void NotificationBar::close() {
    // The flag is not reset, so a closed bar cannot be shown again. Without it, another swipe
    // while the bar is leaving would start the fade afresh.
    if (closing_)
        return;
    closing_ = true;
    // Cleared before the fade, not after it, so that the next bar can take the place while this
    // one is still leaving.
    if (instance.get() == this)
        instance = nullptr;
    // Killed rather than completed: completing would run the showing's own close at its end.
    tween.Kill();
    Ref<NotificationBar> self = this;
    // A bar closed halfway through its fade-in jumps to full alpha, and the fade-out starts from
    // there.
    if (canvasGroup)
        canvasGroup->alpha = 1;
    // A hundred beyond the height animate() moves the bar to: on a screen 1920 high it goes on
    // from 1920 to 2020.
    const float outY = static_cast<float>(Screen::height()) + 100;
    tween = Sequence::Create();
    tween
        .Append(Tween::To([self] { return self && self->canvasGroup ? self->canvasGroup->alpha : 0.0f; },
                          [self](float a) {
                              if (self && self->canvasGroup)
                                  self->canvasGroup->alpha = a;
                          },
                          0, TWEEN_DURATION)
                    .SetEase(Ease::Linear))
        .Join(
            Tween::To([self] { return self && self->barRect() ? self->barRect()->anchoredPosition.y : 0.0f; },
                      [self](float y) {
                          if (self && self->barRect())
                              self->barRect()->anchoredPosition.y = y;
                      },
                      outY, TWEEN_DURATION)
                .SetEase(Ease::Linear))
        .AppendCallback([self] {
            if (self)
                Engine::current().Destroy(&self->gameObject());
        })
        .SetLink(Ref<Object>(&gameObject()));
}

void NotificationBar::onNotificationClicked() {
    Log::info("onNotificationClicked " + (info ? info->text : std::string()));
}

void NotificationBar::onUserSwipeUp() {
    close();
}

void NotificationBar::OnDestroy() {
    tween.Kill();
    // By now instance may already hold the next bar, which must keep its entry.
    if (instance.get() == this)
        instance = nullptr;
}

} // namespace tromo
