#pragma once

#include "home/EventInfo.h"
#include "platform/clouddb/CloudDocument.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

#include <memory>
#include <string_view>
#include <vector>

namespace tromo {

// The live list of events: every record of the "Events" collection, kept up to date for the whole run.
// The home screen and the AR view pick the ones that apply to them.
class EventManager : public platform::Component {
    TROMO_COMPONENT(EventManager)
public:
    static platform::Ref<EventManager> instance;

    // Ordered by start, latest first. Each snapshot rebuilds the records; whoever was handed one keeps it.
    std::vector<std::shared_ptr<EventInfo>> allEvents;

    // Starts following the events collection, unless offline; nobody waits for it.
    void getDataFromFireStore();
    // The records of exactly this type that are available now, in the order of allEvents.
    std::vector<std::shared_ptr<EventInfo>> getAvailableEventsByType(std::string_view type) const;

    // Replaces every record with the snapshot's.
    void onSnapshot(const platform::CloudSnapshot& snapshot);

protected:
    void Awake() override;

private:
    platform::Subscription listening_;
};

} // namespace tromo
