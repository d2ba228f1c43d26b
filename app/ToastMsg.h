#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Sequence.h"

namespace tromo::platform {
class CanvasGroup;
class Text;
} // namespace tromo::platform

namespace tromo {

// A short notice that fades in, stays a second and fades out ("Copied!").
class ToastMsg : public platform::Component {
    TROMO_COMPONENT(ToastMsg)
public:
    platform::Ref<platform::CanvasGroup> canvasGroup;
    platform::Ref<platform::Text> messageText;
    platform::Sequence tween;

    // An empty message shows the previous text again.
    void show(const std::string& message);

protected:
    void OnDestroy() override;
};

} // namespace tromo
