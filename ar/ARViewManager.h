#pragma once

#include "data/DuoAlleyOop.h"
#include "data/PlayerConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "versus/VersusInfo.h"

#include <functional>
#include <optional>
#include <vector>

namespace tromo {

class ImageTargetItem;

// The AR view while its scene lives: the versus and alley-oop pairings read from the cloud, the tiles
// tracked now in the order they were found (that order decides which tile of a pair leads), the per-frame
// contact check of every tracked tile, and the view's back and place-anywhere buttons.
class ARViewManager : public platform::Component {
    TROMO_COMPONENT(ARViewManager)
public:
    // Missing until read; they stay missing offline, so no versus or alley-oop can form.
    std::optional<std::vector<VersusInfo>> versusInfos;
    std::optional<std::vector<DuoAlleyOop>> duoAlleyOops;
    platform::Ref<platform::GameObject> ARCameraObject;
    platform::Ref<platform::GameObject> LandscapeUI;
    platform::Ref<platform::GameObject> PortraitUI;
    std::vector<platform::Ref<ImageTargetItem>> trackingTargets;

    static platform::Ref<ARViewManager> instance;

    void track(ImageTargetItem& item);
    bool isTracking(const ImageTargetItem& item) const;
    // Reads "versus" and "DUO" and calls back once both have answered. A read that fails is logged and
    // leaves its list missing, so the view goes on without those contacts.
    void getDataFromFireStore(std::function<void()> finishCallback);
    std::vector<VersusInfo> getVersus(const PlayerConfig& player) const;
    std::optional<std::vector<DuoAlleyOop>> getDuosAlleyOopByPlayerConfig(const PlayerConfig* pConfig) const;
    void InitUI();
    void OnBackBtnClick();
    void OnTromoAnywhereClicked();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static platform::Routine readCloud(platform::Ref<ARViewManager> self,
                                       std::function<void()> finishCallback);
};

} // namespace tromo
