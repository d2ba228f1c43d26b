#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace tromo::platform {
class CanvasScaler;
}

namespace tromo {

// How to register a tile: opened by the registration scanner the first time it has a working camera,
// and by the help buttons.
class TutorialRegisterPopup : public BasePopup {
    TROMO_COMPONENT(TutorialRegisterPopup)
public:
    // Width over height of the layout (9:16).
    static constexpr float DESIGN_RATIO = 0.5625f;

    platform::Ref<platform::CanvasScaler> canvasScaler;

    // Opens the tutorial and marks it seen once it exists; the returned routine runs until then.
    static platform::RoutineHandle Create();
    void onCloseClicked();

protected:
    void Update() override;
};

} // namespace tromo
