#pragma once

#include "data/Trio.h"
#include "platform/content/ContentCatalogue.h"
#include "units/BaseUnit.h"

#include <optional>
#include <string>
#include <vector>

namespace tromo {

// The combined figure of a trio contact: the three players on their stands, each driven by the stand's
// own animator controller instead of its own idle cycle.
class BaseTrio : public BaseUnit {
    TROMO_COMPONENT(BaseTrio)
public:
    std::vector<platform::Ref<platform::Transform>> positions;
    std::vector<platform::AssetReference> animationControllers;
    std::vector<platform::Ref<UnitTarget>> imageTargets;
    std::optional<Trio> _currentTrio;
    std::vector<platform::Ref<platform::GameObject>> playerObjects;
    std::vector<platform::AssetHandle<platform::PrefabAsset>> loadPlayerHandlers;
    platform::RoutineHandle initCoroutine;

    void Init(const PlayerConfig& pConfig, LEVEL level) override;
    void addTarget(UnitTarget& target);
    const std::optional<Trio>& currentTrio() const { return _currentTrio; }
    // Takes the trio and loads its players.
    void currentTrio(Trio trio);

protected:
    void OnDestroy() override;

private:
    void startSetUp(std::vector<std::string> names);
    static platform::Routine setUp(platform::Ref<BaseTrio> self, std::vector<std::string> names);
};

} // namespace tromo
