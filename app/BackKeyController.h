#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// The device's back key: pops scenes, closes popups, and asks before leaving the app.
class BackKeyController : public platform::Component {
    TROMO_COMPONENT(BackKeyController)
public:
    bool startEscape = false;
    platform::Event<> OnBackeyPressed;

    static platform::Ref<BackKeyController> Instance;
    // The asset manager's download popup object, or none while it has none. The asset manager fills the
    // slot when it wakes (the shell sits below it).
    static std::function<platform::GameObject*()> downloaderPopupObject;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void act();
};

} // namespace tromo
