#pragma once

#include "home/NotificationInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Sequence.h"

#include <memory>

namespace tromo::platform {
class CanvasGroup;
class RectTransform;
class Text;
} // namespace tromo::platform

namespace tromo {

// The bar that slides in at the top of the home screen, runs a notification's text across three times
// and slides out again. One at a time; a swipe up or to the right sends it away early.
class NotificationBar : public platform::Component {
    TROMO_COMPONENT(NotificationBar)
public:
    static constexpr float TWEEN_DURATION = 0.3f;
    static constexpr int kPasses = 3;
    static platform::Ref<NotificationBar> instance;

    platform::Ref<platform::Text> messageText;
    // The moving text's object.
    platform::Ref<platform::GameObject> messageRect;
    // The bar itself; it carries the swipe detector.
    platform::Ref<platform::CanvasGroup> canvasGroup;
    platform::Sequence tween;
    std::shared_ptr<NotificationInfo> info;

    // A bar for the notification, replacing the one shown; null when it is not to be shown (missing,
    // not available, without text) or there is no template to make a bar from.
    static NotificationBar* show(std::shared_ptr<NotificationInfo> info);
    // How long one pass of the text takes: TextDuration for a text as wide as the screen, in proportion
    // to the distance it travels.
    static float passSeconds(float textDuration, float textWidth, float screenWidth);

    void close();
    void onNotificationClicked();
    void onUserSwipeUp();

protected:
    void OnDestroy() override;

private:
    void init(std::shared_ptr<NotificationInfo> shown);
    void animate();
    platform::RectTransform* barRect() const;

    platform::Subscription swipe_;
    bool closing_ = false;
};

} // namespace tromo
