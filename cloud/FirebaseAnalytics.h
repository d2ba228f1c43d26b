#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Start-up of the cloud services and the published version list.
class FirebaseAnalytics : public platform::Component {
    TROMO_COMPONENT(FirebaseAnalytics)
public:
    static platform::Ref<FirebaseAnalytics> instance;

    // Offline: calls back at once. Online: checks the cloud services, then calls back whatever the result.
    void Init(std::function<void()> callback);
    // Starts reading the published versions; nobody waits for it.
    void loadVersions();

protected:
    void Awake() override;
};

} // namespace tromo
