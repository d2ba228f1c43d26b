#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Marks a canvas that the screenshot routine leaves visible.
class DontHideCanvas : public platform::Component {
    TROMO_COMPONENT(DontHideCanvas)
public:
    bool dontHide = true;
};

} // namespace tromo
