#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// The live list of events.
class EventManager : public platform::Component {
    TROMO_COMPONENT(EventManager)
public:
    static platform::Ref<EventManager> instance;

    // Starts following the events collection; nobody waits for it.
    void getDataFromFireStore();

protected:
    void Awake() override;
};

} // namespace tromo
