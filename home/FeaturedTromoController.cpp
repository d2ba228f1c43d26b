#include "home/FeaturedTromoController.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"

namespace tromo {

using namespace platform;

void FeaturedTromoController::bind(TypeBuilder<FeaturedTromoController>& b) {
    b.TROMO_FIELD(sprites).TROMO_FIELD(image).TROMO_METHOD(changeSprite);
}

void FeaturedTromoController::Update() {
    spriteDuration -= Time::deltaTime();
    if (spriteDuration <= 0)
        changeSprite();
}

void FeaturedTromoController::changeSprite() {
    ++currentSpriteIdx;
    spriteDuration = SPRITE_DURATION;
    if (currentSpriteIdx >= static_cast<int>(sprites.size()))
        currentSpriteIdx = 0;
    // With no pictures at all there is nothing to show, and the image keeps what the scene gave it.
    if (sprites.empty())
        return;
    if (Image* shown = image.get())
        shown->sprite = sprites[static_cast<std::size_t>(currentSpriteIdx)];
}

} // namespace tromo
