#pragma once

#include <optional>

#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Choices that travel between scenes: the tile the AR view opens with, the tile of the AR room, and the
// AR tutorial while it runs.
class GamePlayManager : public platform::Component {
    TROMO_COMPONENT(GamePlayManager)
public:
    std::optional<Tile> SingleARTargetTile;
    std::optional<Tile> AR_Room_Tile;
    platform::Ref<platform::GameObject> AR_TutorialManager;

    static platform::Ref<GamePlayManager> instance;

    bool IsARTutorialAvailable() const { return static_cast<bool>(AR_TutorialManager); }

protected:
    void Awake() override;
    void Start() override;

private:
    platform::Subscription arViewerTile_, roomTile_;
};

} // namespace tromo
