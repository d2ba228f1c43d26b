#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

class LoadingPanel;

// The start-up sequencer of "InitialLoading": walks the loading states once, in order, then leaves for
// the intro (first launch) or the home screen.
class InitialLoadingManager : public platform::Component {
    TROMO_COMPONENT(InitialLoadingManager)
public:
    enum class LOADING_STATE : int {
        STARTUP = 0,
        INIT_ADDRESSABLES = 1,
        INIT_FIREBASE = 2,
        CONFIGS = 3,
        TILES = 4,
        CAMERA_PERMISSION = 5,
        VERSION_CHECK = 6,
        EVENT_DATA = 7,
        ONESIGNAL = 8,
        AUTHENTICATE = 9,
        DONE = 10,
    };

    platform::Ref<LoadingPanel> loadingPanel;
    // The template of the UI input object, created when the scene has none.
    nlohmann::json eventPrefab;
    LOADING_STATE CurrentState = LOADING_STATE::STARTUP;
    std::vector<std::string> commonDataRefs;

    static bool IsCameraPermissionGranted();

protected:
    void Start() override;

private:
    void advance();
    void enter(LOADING_STATE state);
    void runEntryAction(LOADING_STATE state);
    void leave();
    // A callback that advances this sequencer if it still exists.
    std::function<void()> advanceLater();

    platform::Subscription authSubscription_;
};

} // namespace tromo
