#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Slider;
class Text;
} // namespace tromo::platform

namespace tromo {

// One orientation's set of the AR room's controls.
class TromoAnywhereUI : public platform::Component {
    TROMO_COMPONENT(TromoAnywhereUI)
public:
    platform::Ref<platform::GameObject> placeButtonObject;
    platform::Ref<platform::GameObject> choosePlayerButtonObject;
    platform::Ref<platform::Text> placeText;
    platform::Ref<platform::Text> notes;
    platform::Ref<platform::Slider> scaleSlider;
};

} // namespace tromo
