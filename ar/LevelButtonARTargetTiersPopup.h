#pragma once

#include "data/Definitions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

// One level of the level popup: the level's name on the level's colour.
class LevelButtonARTargetTiersPopup : public platform::Component {
    TROMO_COMPONENT(LevelButtonARTargetTiersPopup)
public:
    platform::Ref<platform::Text> levelTxt;
    platform::Ref<platform::Image> levelBGImg;
    LEVEL level = LEVEL::BASIC;

    // Shows `shown` with its text name on `background`.
    void show(LEVEL shown, platform::Color background);
};

} // namespace tromo
