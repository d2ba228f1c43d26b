#pragma once

#include "data/Definitions.h"
#include "data/PlayerConfig.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <optional>

namespace tromo::platform {
class Text;
} // namespace tromo::platform

namespace tromo {

class OrbitCamera;

// The animation viewer's scene controller: one player figure on a stage, chosen by level and name.
class AnimViewer : public platform::Component {
    TROMO_COMPONENT(AnimViewer)
public:
    platform::Ref<platform::Transform> playerPos;
    platform::Ref<platform::Transform> CamTarget;
    platform::Ref<OrbitCamera> orbitCamera;
    platform::Ref<platform::GameObject> playIcon;
    platform::Ref<platform::GameObject> pauseIcon;
    platform::Ref<platform::Text> playerNameLabel;
    // The load of the current figure's template, held until the figure is replaced or the scene ends.
    platform::AssetHandle<platform::PrefabAsset> loadPlayerHandle;

    static platform::Ref<AnimViewer> instance;

    bool hasFigure() const { return static_cast<bool>(figure_); }
    // The level of the figure shown; BASIC before the first.
    LEVEL figureLevel() const { return figureLevel_; }

    void onPlayerBtnPressed();
    void onBackBtnPressed();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine loadFigure(PlayerConfig config, LEVEL level);

    platform::Ref<platform::GameObject> figure_;
    LEVEL figureLevel_ = LEVEL::BASIC;
};

} // namespace tromo
