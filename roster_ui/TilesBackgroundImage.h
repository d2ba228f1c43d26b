#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Image;
}

namespace tromo {

// One icon of the decorative wall of tiles.
class TilesBackgroundImage : public platform::Component {
    TROMO_COMPONENT(TilesBackgroundImage)
public:
    platform::Ref<platform::Image> image;
};

} // namespace tromo
