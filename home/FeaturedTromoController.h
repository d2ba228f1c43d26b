#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

#include <string>
#include <vector>

namespace tromo::platform {
class Image;
}

namespace tromo {

// The featured picture of the home page, changed for the next one on a fixed period.
class FeaturedTromoController : public platform::Component {
    TROMO_COMPONENT(FeaturedTromoController)
public:
    static constexpr float SPRITE_DURATION = 7200.0f;

    // The pictures' content keys, in the order they are shown.
    std::vector<std::string> sprites;
    platform::Ref<platform::Image> image;
    int currentSpriteIdx = 0;
    // Seconds left for the picture shown.
    float spriteDuration = SPRITE_DURATION;

    void changeSprite();

protected:
    void Update() override;
};

} // namespace tromo
