#pragma once

#include "data/Definitions.h"
#include "data/PlayerConfig.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/AnimatorController.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <vector>

namespace tromo::platform {
class Text;
} // namespace tromo::platform

namespace tromo {

class BaseUnit;
class OrbitCamera;

// The animation viewer's scene controller: one player figure on a stage, chosen by level and name, whose
// animation set can be swapped, paused and resumed, and turned gold.
class AnimViewer : public platform::Component {
    TROMO_COMPONENT(AnimViewer)
public:
    using AnimationSet = std::shared_ptr<const platform::AnimatorController>;

    platform::Ref<platform::Transform> playerPos;
    platform::Ref<BaseUnit> baseUnit;
    platform::Ref<platform::Transform> CamTarget;
    platform::Ref<OrbitCamera> orbitCamera;
    platform::Ref<platform::GameObject> playIcon;
    platform::Ref<platform::GameObject> pauseIcon;
    // The load of the current figure's template, held until the figure is replaced or the scene ends.
    platform::AssetHandle<platform::PrefabAsset> loadPlayerHandle;
    // The set chosen in the animation list; none at first.
    AnimationSet currentRuntimeAnimatorController;
    platform::AssetHandle<std::vector<AnimationSet>> loadControllerHandle;
    // The sets of "Anim View Controllers", in the order they arrived.
    std::vector<AnimationSet> controllers;
    platform::Ref<platform::Text> playerNameLabel;
    platform::Tween animPauseTween;
    bool isAnimPause = false;

    static platform::Ref<AnimViewer> instance;
    static constexpr const char* kControllersLabel = "Anim View Controllers";

    bool hasFigure() const;
    // The level of the figure shown; BASIC before the first.
    LEVEL figureLevel() const;

    void onPlayerBtnPressed();
    void onAnimationsButtonPressed();
    void OnPauseClick();
    void onChangeGoldBtnClicked();
    void onBackBtnPressed();
    // Pauses the figure's animation at once, or resumes it with a speed that eases back to normal.
    void setAnimPause(bool paused);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine loadControllers();
    platform::Routine loadFigure(PlayerConfig config, LEVEL level);
    void applyAnimationSet(const AnimationSet& set);
};

} // namespace tromo
