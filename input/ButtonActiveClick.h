#pragma once

#include "audio/ButtonTweenComponent.h"

namespace tromo {

// The press-animated button of the AR and room screens: a ButtonTweenComponent under its own name.
class ButtonActiveClick : public ButtonTweenComponent {
    TROMO_COMPONENT(ButtonActiveClick)
};

} // namespace tromo
