#include "home/HomeNotificationManager.h"

#include "app/Utils.h"
#include "home/NotificationBar.h"
#include "platform/clouddb/CloudDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<HomeNotificationManager> HomeNotificationManager::instance;

void HomeNotificationManager::bind(TypeBuilder<HomeNotificationManager>& b) {
    b.TROMO_FIELD(NotificationBarPrefab);
}

void HomeNotificationManager::Awake() {
    instance = this;
    if (ContentCatalogue* content = services().content; content && NotificationBarPrefab.isSet())
        barLoad_ = content->load<PrefabAsset>(NotificationBarPrefab.key);
    startListenDataFromFireStore();
}

void HomeNotificationManager::startListenDataFromFireStore() {
    if (Utils::IsOffline())
        return;
    CloudDatabase* db = CloudDatabase::defaultInstance();
    if (!db) {
        Log::warning("No cloud database: no notifications");
        return;
    }
    listening_ = db->listenCollection(
        "Notifications", [this](const CloudSnapshot& snapshot) { onSnapshot(snapshot); },
        [](const std::string& why) { Log::warning("Notifications: " + why); });
}

void HomeNotificationManager::onSnapshot(const CloudSnapshot& snapshot) {
    std::vector<std::shared_ptr<NotificationInfo>> infos;
    for (const CloudDocument& document : snapshot.documents) {
        auto info = std::make_shared<NotificationInfo>();
        info->init(document);
        infos.push_back(std::move(info));
    }
    std::stable_sort(infos.begin(), infos.end(),
                     [](const auto& a, const auto& b) { return a->start > b->start; });
    std::vector<std::shared_ptr<NotificationInfo>> current;
    std::copy_if(infos.begin(), infos.end(), std::back_inserter(current),
                 [](const auto& info) { return info->isAvailable(); });
    allInfos = std::move(infos);
    currentInfos = std::move(current);
}

void HomeNotificationManager::Update() {
    // The bar's template arrives a few frames after the scene; until then nothing is due, so that no
    // showing is spent on a bar that cannot be made.
    if (!barTemplate())
        return;
    for (const auto& info : currentInfos) {
        if (!info->isAvailable())
            continue;
        info->checkInterval -= Time::deltaTime();
        // While a bar is up, or still leaving, the countdown runs on below zero, so the next one comes as
        // soon as it has gone: two bars never show at once.
        if (info->checkInterval <= 0 && !Engine::current().FindObjectOfType<NotificationBar>()) {
            NotificationBar::show(info);
            info->checkInterval = info->interval;
        }
    }
}

const Prefab* HomeNotificationManager::barTemplate() const {
    const PrefabAsset* loaded = barLoad_.result();
    return loaded ? &loaded->prefab : nullptr;
}

void HomeNotificationManager::OnDestroy() {
    barLoad_.release();
}

} // namespace tromo
