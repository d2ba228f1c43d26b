/*
 * Shows how far the saving of a GIF has come and then enables the share button. Create closes the
 * popup on screen and gets the new one in a callback, where it is registered as the instance,
 * given its message and handed to the caller. The bar first creeps to a quarter by itself, then
 * follows setProgress; both go through animateBar, which keeps one tween at a time. Destruction
 * stops the tween, clears the instance and reports through onClosed.
 */
#include "capture/GifProgressPopup.h"

#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/gif/GifEncoder.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

Ref<GifProgressPopup> GifProgressPopup::instance;

void GifProgressPopup::bind(TypeBuilder<GifProgressPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(container)
        .TROMO_FIELD(messageText)
        .TROMO_FIELD(progressNumberText)
        .TROMO_FIELD(progressSlider)
        .TROMO_FIELD(shareButton)
        .TROMO_METHOD(onShareButtonPressed)
        .TROMO_METHOD(onCancelPressed)
        .TROMO_METHOD(close);
}

void GifProgressPopup::Create(std::string message, std::function<void(GifProgressPopup&)> onCompleted) {
    // The instance is cleared before closing, so the old popup no longer counts as the current one
    // while it goes away.
    if (GifProgressPopup* shown = instance.get()) {
        instance = nullptr;
        shown->close();
    }
    GeneralCreate("GifProgressPopup",
                  [message = std::move(message), onCompleted = std::move(onCompleted)](GameObject& object) {
                      GifProgressPopup* popup = object.GetComponent<GifProgressPopup>();
                      if (!popup)
                          return;
                      // Another popup may have registered itself between the call and this
                      // callback, and it is closed here. The comparison keeps the new popup from
                      // closing itself if its Start has already run.
                      if (GifProgressPopup* shown = instance.get(); shown && shown != popup)
                          shown->close();
                      instance = popup;
                      popup->init(message);
                      if (onCompleted)
                          onCompleted(*popup);
                  });
}

void GifProgressPopup::init(std::string message) {
    if (Text* text = messageText.get())
        text->setText(std::move(message));
}

void GifProgressPopup::Start() {
    BasePopup::Start();
    instance = this;
    if (Slider* bar = progressSlider.get())
        bar->setValue(0);
    showPercentage(0);
    animateBar(INIT_PROGRESS, INIT_PROGRESS_DELAY);
    Utils::setButtonInteractable(shareButton.get(), false, 1.0f, 0.5f);
    Utils::UpdateCanvasScaler(gameObject().GetComponent<CanvasScaler>());
    if (RectTransform* panel = container.get())
        panel->localRotation = Quaternion::Euler(0, 0, Utils::ARLandscape() ? 90.0f : 0.0f);
}

void GifProgressPopup::setProgress(float newValue, float delay) {
    // 0 maps to 0.25, 0.5 to 0.625 and 1 to 1, so a report of 0 finishes the opening quarter.
    animateBar(INIT_PROGRESS + (1.0f - INIT_PROGRESS) * newValue, delay);
}

void GifProgressPopup::animateBar(float target, float duration) {
    // Completed, not killed: the bar jumps to the old target and the new tween starts from there,
    // so frequent reports do not leave it lagging behind.
    if (sliderTween.isActive())
        sliderTween.Complete();
    Slider* bar = progressSlider.get();
    if (!bar)
        return;
    Ref<Slider> ref(bar);
    Ref<GifProgressPopup> self(this);
    // The tween reads and writes the slider through Refs, which turn false once the object is
    // gone. The number is set from the same value as the bar, so the two agree.
    sliderTween = Tween::To([ref] { return ref ? ref->value() : 0.0f; },
                            [ref, self](float v) {
                                if (ref)
                                    ref->setValue(v);
                                if (self)
                                    self->showPercentage(v);
                            },
                            target, duration)
                      .SetEase(Ease::Linear)
                      .SetLink(Ref<Object>(bar));
}

// 0.256 shows as 25%, and 100% appears only when the value reaches 1.
void GifProgressPopup::showPercentage(float value) {
    // Cut, not rounded: the text never runs ahead of the bar.
    if (Text* text = progressNumberText.get())
        text->setText(std::to_string(static_cast<int>(value * 100.0f)) + "%");
}

void GifProgressPopup::onProgressDone(std::string msg) {
    if (!msg.empty())
        init(std::move(msg));
    Utils::setButtonInteractable(shareButton.get(), true, 1.0f, 0.5f);
}

void GifProgressPopup::onShareButtonPressed() {
    // A copy is called, so the function stays alive even if the handler replaces sharePressed or
    // destroys the popup.
    if (auto pressed = sharePressed)
        pressed();
}

void GifProgressPopup::onCancelPressed() {
    if (GifEncoder* encoder = GifEncoder::instance.get())
        encoder->discard();
    close();
}

void GifProgressPopup::close() {
    Close();
}

void GifProgressPopup::OnDestroy() {
    sliderTween.Kill();
    // A newer popup may already be the instance, and it must not be cleared by the old one's end.
    if (instance.get() == this)
        instance = nullptr;
    // Emptied before the call, so that one handler cannot run twice.
    if (auto closed = std::exchange(onClosed, nullptr))
        closed();
}

} // namespace tromo
