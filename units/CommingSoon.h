#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Renderer.h"
#include "units/UnitTarget.h"

namespace tromo {

// The tile shown on a target whose figure is not there yet: the design's own front and back pictures,
// or a black tile when there are none. The renderer's first material is the front, the second the back.
class CommingSoon : public platform::Component {
    TROMO_COMPONENT(CommingSoon)
public:
    platform::Ref<platform::MeshRenderer> meshRenderer;

    void init(UnitTarget& item);
};

} // namespace tromo
