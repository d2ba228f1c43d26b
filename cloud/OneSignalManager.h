#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Push registration.
class OneSignalManager : public platform::Component {
    TROMO_COMPONENT(OneSignalManager)
public:
    static platform::Ref<OneSignalManager> Instance;

    // Registers the device for push notifications; nobody waits for it.
    void Init();

protected:
    void Awake() override;
};

} // namespace tromo
