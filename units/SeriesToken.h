#pragma once

#include "platform/render/Renderer.h"
#include "units/BaseUnit.h"
#include "units/LoadPlayerOperationHandle.h"

#include <memory>

namespace tromo {

// A series token: a random basic player standing on a small tile that shows the player's picture. Each
// time the token is shown it picks a player anew.
class SeriesToken : public BaseUnit {
    TROMO_COMPONENT(SeriesToken)
public:
    platform::Ref<platform::GameObject> playerObject;
    platform::Ref<platform::MeshRenderer> playerTileMeshRenderer;
    platform::RoutineHandle spawnCoroutine;
    std::shared_ptr<LoadPlayerOperationHandle> loadPlayerHandle;

    void Init(const PlayerConfig& pConfig, LEVEL level) override;
    void spawnRandomPlayer();

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    static platform::Routine spawn(platform::Ref<SeriesToken> self);
};

} // namespace tromo
