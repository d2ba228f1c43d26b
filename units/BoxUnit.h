#pragma once

#include "platform/content/ContentCatalogue.h"
#include "units/BaseUnit.h"
#include "units/LoadPlayerOperationHandle.h"

#include <memory>
#include <vector>

namespace tromo {

// A box figure: the players of its series stand round it in a circle, and an AR event adds a
// decoration and lifts the logo above it.
class BoxUnit : public BaseUnit {
    TROMO_COMPONENT(BoxUnit)
public:
    platform::Ref<platform::GameObject> logoObject;
    platform::Ref<platform::GameObject> eventObject;
    platform::AssetReference eventPrefabRef;
    std::vector<platform::Ref<platform::GameObject>> playerObjects;
    platform::RoutineHandle initCoroutine;
    platform::RoutineHandle initEventCoroutine;
    std::vector<std::shared_ptr<LoadPlayerOperationHandle>> loadPlayerHandles;

    static constexpr float kRadius = 2.5f;
    static constexpr float kLogoHeight = 2.0f;
    static constexpr float kLogoHeightWithEvent = 3.5f;

    void Init(const PlayerConfig& pConfig, LEVEL level) override;
    void updateEvent() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Routine placePlayers(platform::Ref<BoxUnit> self);
    static platform::Routine showEvent(platform::Ref<BoxUnit> self);
    void setLogoHeight(float height);

    platform::AssetHandle<platform::PrefabAsset> eventLoad_;
};

} // namespace tromo
