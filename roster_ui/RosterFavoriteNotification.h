#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Sequence.h"

#include <string>

namespace tromo::platform {
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

// A banner that slides in for a few seconds to say that a design was marked or unmarked as a favourite.
class RosterFavoriteNotification : public platform::Component {
    TROMO_COMPONENT(RosterFavoriteNotification)
public:
    std::string disableSprite;
    std::string disableMessage = "Removed from favorites";
    std::string activeSprite;
    std::string activeMessage = "Added to favorites";
    platform::Ref<platform::Image> messageFrameImg;
    platform::Ref<platform::Text> messageText;
    platform::Sequence tween;
    // The frame's anchored positions: shown, and put away.
    platform::Vector2 startPos{0, -40};
    platform::Vector2 endPos{0, 200};

    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kShownSeconds = 3;

    void show(bool isActive);
    void close();

protected:
    void OnDestroy() override;
};

} // namespace tromo
