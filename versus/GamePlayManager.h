#pragma once

#include "data/Tile.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"
#include "versus/ARTutorialState.h"

#include <optional>

namespace tromo {

// The rule set of the physical versus game that the rules video teaches.
enum class GAME_PLAY_MODE : int {
    ADVANCED = 0,
    EASY = 1,
};

// Choices that travel between scenes: the rule set, the tile the AR view opens with, the tile of the AR
// room, and the AR tutorial while it runs.
class GamePlayManager : public platform::Component {
    TROMO_COMPONENT(GamePlayManager)
public:
    GAME_PLAY_MODE mode = GAME_PLAY_MODE::ADVANCED;
    std::optional<Tile> SingleARTargetTile;
    std::optional<Tile> AR_Room_Tile;
    // The content key of the AR tutorial overlay's template; its object carries a component that is an
    // ARTutorialControl. The catalogue keeps the template loaded from start-up on.
    platform::AssetReference ARTutorialManagerPrefab;
    platform::Ref<platform::GameObject> AR_TutorialManager;

    static platform::Ref<GamePlayManager> instance;

    bool IsARTutorialAvailable() const { return static_cast<bool>(AR_TutorialManager); }

    // Starts the tutorial when it is still due, the AR view is in portrait, and none runs yet. When the
    // template is still loading, the tutorial starts as soon as it arrives.
    void InitARTutorialIfAvailable();
    // Nothing when no tutorial runs. DONE ends it for good; any other state goes to the tutorial.
    void SetTutorialStateIfPossible(ARTutorialState state);
    // Whether the running tutorial is in `state`; false when none runs.
    bool isARTutorialState(ARTutorialState state) const;

protected:
    void Awake() override;
    void Start() override;

private:
    ARTutorialControl* tutorial() const;
    platform::AssetHandle<platform::PrefabAsset> tutorialTemplate() const;
    void createTutorial(const platform::Prefab& prefab);

    platform::Subscription arViewerTile_, roomTile_;
};

} // namespace tromo
