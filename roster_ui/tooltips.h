#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Tween.h"

namespace tromo::platform {
class Transform;
}

namespace tromo {

// A tooltip that grows into view and goes away at the next press anywhere once it is fully shown.
class tooltips : public platform::Component {
    TROMO_COMPONENT(tooltips)
public:
    platform::Ref<platform::Transform> tooltipsTrans;
    bool isShown = false;
    bool showDone = false;

    static constexpr float kScaleSeconds = 0.2f;

    void Show();
    void Close();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    platform::Tween scale_;
};

} // namespace tromo
