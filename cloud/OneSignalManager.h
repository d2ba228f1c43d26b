#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

#include <memory>
#include <string>

namespace tromo::platform {
class PushClient;
}

namespace tromo {

// Push registration: registers the device with the push service and asks for the notification
// permission. No user id and no tags are sent.
class OneSignalManager : public platform::Component {
    TROMO_COMPONENT(OneSignalManager)
public:
    OneSignalManager();
    ~OneSignalManager() override;

    static platform::Ref<OneSignalManager> instance;

    // The push service's application id, a 36-character UUID text; the build setting pushAppId.
    std::string APP_ID;

    // Registers the device and shows the permission prompt; nobody waits for it. Offline: nothing.
    void Init();

    // The push client once Init has started it, else null.
    platform::PushClient* pushClient() const { return push_.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::unique_ptr<platform::PushClient> push_;
};

} // namespace tromo
