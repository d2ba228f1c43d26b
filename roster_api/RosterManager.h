#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// The signed-in user's roster and the design catalogue.
class RosterManager : public platform::Component {
    TROMO_COMPONENT(RosterManager)
public:
    static platform::Ref<RosterManager> instance;

    // Demo tiles and the hidden-roster listener.
    void Init();
    // Player icons, tile backs, demo icons, master tiles and the SKU index; calls back once in every outcome.
    void loadSprites(std::function<void()> callback);

protected:
    void Awake() override;
};

} // namespace tromo
