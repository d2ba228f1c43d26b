#pragma once

#include "data/PlayerConfig.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <functional>
#include <optional>
#include <vector>

namespace tromo::platform {
class ARSession;
class Canvas;
} // namespace tromo::platform

namespace tromo {

class ARPlaneChanger;
class ARTapToPlaceObject;
class TromoAnywhereUI;

// The place-anywhere room: one player figure put on a detected floor or table, turned by dragging,
// scaled by a slider and exchanged for another player of the roster.
class ARRoomManager : public platform::Component {
    TROMO_COMPONENT(ARRoomManager)
public:
    platform::Ref<platform::ARSession> arSession;
    platform::Ref<ARTapToPlaceObject> arTapToPlaceObject;
    platform::Ref<ARPlaneChanger> arPlaneChanger;
    platform::Ref<platform::Canvas> currentCanvas;
    std::vector<platform::Ref<platform::Canvas>> canvases;
    // The figure, hidden until it is placed.
    platform::Ref<platform::GameObject> playerObject;
    std::vector<platform::Ref<platform::GameObject>> portraitObjects;
    std::vector<platform::Ref<platform::GameObject>> landscapeObjects;
    platform::Ref<TromoAnywhereUI> PortraitUI;
    platform::Ref<TromoAnywhereUI> LandscapeUI;
    platform::AssetHandle<platform::PrefabAsset> loadPlayerHandle;
    std::optional<PlayerConfig> playerConfig;
    platform::Ref<platform::GameObject> versionCanvasObject;

    static platform::Ref<ARRoomManager> Instance;

    void AsyncInit(std::function<void()> finishCallback);
    void startRoom(std::function<void()> finish);
    void changePlayer(std::function<void()> finish);
    void choosePlayerButtonClicked();
    void OnPlaceButtonClicked();
    void OnScaleSliderChanged();
    void OnResetButtonClicked();
    void resetSession();
    void OnBackBtnClick();
    // True while any popup is open.
    bool isBusy() const;

    // The control set of the current orientation.
    TromoAnywhereUI* ui() const;

protected:
    void Awake() override;
    // After every Update, so that the buttons follow this frame's placement pose.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    platform::Routine asyncInit(std::function<void()> finishCallback);
    void reloadPlayer();
    void setPlaceButton(bool shown);
    void setChoosePlayerButton(bool shown);

    bool started_ = false;
};

} // namespace tromo
