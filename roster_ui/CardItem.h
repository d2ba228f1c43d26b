#pragma once

#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Image;
}

namespace tromo {

// A tile's card: its artwork, the object named after its player.
class CardItem : public platform::Component {
    TROMO_COMPONENT(CardItem)
public:
    platform::Ref<platform::Image> image;

    void init(const Tile& tile);
};

} // namespace tromo
