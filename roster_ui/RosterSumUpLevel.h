#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

// One row of the roster summary: a level's colour, its tile count and its name.
class RosterSumUpLevel : public platform::Component {
    TROMO_COMPONENT(RosterSumUpLevel)
public:
    platform::Ref<platform::Image> img;
    platform::Ref<platform::Text> numberTxt;
    platform::Ref<platform::Text> levelTxt;
};

} // namespace tromo
