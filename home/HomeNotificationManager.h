#pragma once

#include "home/NotificationInfo.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

#include <memory>
#include <vector>

namespace tromo {

// Follows the "Notifications" collection and shows the current ones in the bar, one at a time, each
// again after its own interval.
class HomeNotificationManager : public platform::Component {
    TROMO_COMPONENT(HomeNotificationManager)
public:
    static platform::Ref<HomeNotificationManager> instance;

    // The content key of the bar's template.
    platform::AssetReference NotificationBarPrefab;
    // Ordered by start, latest first.
    std::vector<std::shared_ptr<NotificationInfo>> allInfos;
    // Those available when the last snapshot came.
    std::vector<std::shared_ptr<NotificationInfo>> currentInfos;

    void startListenDataFromFireStore();
    void onSnapshot(const platform::CloudSnapshot& snapshot);
    // The bar's template once it has loaded, or null.
    const platform::Prefab* barTemplate() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::Subscription listening_;
    platform::AssetHandle<platform::PrefabAsset> barLoad_;
};

} // namespace tromo
