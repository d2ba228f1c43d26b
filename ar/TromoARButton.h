#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Text;
class Transform;
} // namespace tromo::platform

namespace tromo {

// The AR screen's menu button: it opens and closes its group of sub-buttons by growing and shrinking
// it, and colours its label while the group is open. A toggle on the same object drives it.
class TromoARButton : public platform::Component {
    TROMO_COMPONENT(TromoARButton)
public:
    static constexpr float kDuration = 0.2f;

    platform::Ref<platform::Transform> arSubButtonsGroup;
    platform::Ref<platform::Text> label;
    platform::Color selectColor = platform::Color::white();
    platform::Color notSelectColor = platform::Color::white();

    void SetActive(bool a);

protected:
    void Awake() override;
    void Start() override;

private:
    platform::Subscription toggled_;
};

} // namespace tromo
