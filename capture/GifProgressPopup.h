#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <string>

namespace tromo::platform {
class Button;
class RectTransform;
class Slider;
class Text;
} // namespace tromo::platform

namespace tromo {

// The progress of writing a recorded GIF, and then the offer to share it. At most one exists.
class GifProgressPopup : public BasePopup {
    TROMO_COMPONENT(GifProgressPopup)
public:
    static constexpr float INIT_PROGRESS = 0.25f;
    static constexpr float INIT_PROGRESS_DELAY = 5.0f;

    platform::Ref<platform::RectTransform> container;
    platform::Ref<platform::Text> messageText;
    platform::Ref<platform::Text> progressNumberText;
    platform::Ref<platform::Slider> progressSlider;
    platform::Ref<platform::Button> shareButton;
    std::function<void()> sharePressed;
    std::function<void()> onClosed;
    platform::Tween sliderTween;

    static platform::Ref<GifProgressPopup> instance;

    // Replaces the popup shown, if any, with a new one showing `message`, and hands it to `onCompleted`.
    static void Create(std::string message, std::function<void(GifProgressPopup&)> onCompleted);

    void init(std::string message);
    // Moves the bar to 0.25 + 0.75 x `newValue` over `delay` seconds: the first quarter stands for the
    // preparation before the frames are written.
    void setProgress(float newValue, float delay);
    // The file is written: a non-empty `msg` replaces the message, and sharing becomes possible.
    void onProgressDone(std::string msg);
    void onShareButtonPressed();
    // Drops the recording (a save still writing is abandoned) and closes.
    void onCancelPressed();
    void close();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void animateBar(float target, float duration);
    void showPercentage(float value);
};

} // namespace tromo
