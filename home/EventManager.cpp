/*
 * Mirrors a cloud collection into a sorted list of shared records. getDataFromFireStore() opens
 * the subscription, each snapshot goes to onSnapshot(), and that builds a complete new list before
 * replacing the old one. Availability is tested when a caller asks, because records start and end
 * between snapshots.
 */
#include "home/EventManager.h"

#include "app/Utils.h"
#include "platform/clouddb/CloudDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManagerInstance.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<EventManager> EventManager::instance;

void EventManager::bind(TypeBuilder<EventManager>&) {}

void EventManager::Awake() {
    claimManagerInstance(instance, *this);
}

void EventManager::getDataFromFireStore() {
    // A running subscription is kept, so repeated calls do not add a second one. An offline call
    // leaves nothing pending; the caller has to call again once online.
    if (Utils::IsOffline() || listening_.connected())
        return;
    CloudDatabase* db = CloudDatabase::defaultInstance();
    if (!db) {
        Log::warning("No cloud database: no events");
        return;
    }
    listening_ = db->listenCollection(
        "Events", [this](const CloudSnapshot& snapshot) { onSnapshot(snapshot); },
        [](const std::string& why) { Log::warning("Events: " + why); });
}

void EventManager::onSnapshot(const CloudSnapshot& snapshot) {
    std::vector<std::shared_ptr<EventInfo>> events;
    events.reserve(snapshot.documents.size());
    for (const CloudDocument& document : snapshot.documents) {
        auto info = std::make_shared<EventInfo>();
        info->init(document);
        events.push_back(std::move(info));
    }
    // Stable, so records with equal starts keep the snapshot's order and do not swap places by
    // chance.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a->start > b->start; });
    allEvents = std::move(events);
}

std::vector<std::shared_ptr<EventInfo>> EventManager::getAvailableEventsByType(std::string_view type) const {
    std::vector<std::shared_ptr<EventInfo>> found;
    for (const auto& info : allEvents) {
        if (info->type == type && info->isAvailable())
            found.push_back(info);
    }
    return found;
}

} // namespace tromo
