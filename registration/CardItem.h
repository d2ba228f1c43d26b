#pragma once

#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Image;
}

namespace tromo {

// A tile drawn as a card: the tile's item artwork, the object named after its player.
class CardItem : public platform::Component {
    TROMO_COMPONENT(CardItem)
public:
    platform::Ref<platform::Image> image;

    // A tile without artwork leaves the card blank rather than showing the previous tile's picture.
    void init(const Tile& tile);
};

} // namespace tromo
