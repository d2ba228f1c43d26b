#pragma once

#include "data/Roster.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tromo {

class ARController;
class LoadingPanel;

enum class LOAD_AR_STATE : int {
    STARTUP = 0,
    CONFIGS = 1,
    VERSUS_DATA = 2,
    TRACKER_DATASETS = 3,
    TRACKER_INIT = 4,
    AR_ASSETS = 5,
    GET_ROSTER = 6,
    INSTANTIATE_AR_CONTROLLER = 7,
    DOWN_LOAD_ASSETS = 8,
    INIT_AR_CONTROLLER = 9,
    SCREEN = 10,
    DONE = 11,
};

const char* loadARStateName(LOAD_AR_STATE state);

// Brings the AR view up behind its loading panel: walks the loading states once, in order, then turns the
// screen, starts the AR tutorial and removes itself. Each state's completion moves to the next one, and
// only while the loader is still in that state, so a late completion of an earlier state changes nothing.
class ARViewLoader : public platform::Component {
    TROMO_COMPONENT(ARViewLoader)
public:
    using Action = std::function<void()>;

    platform::Ref<LoadingPanel> loadingPanel;
    // The content key of the template of the object that carries the ARController and every image target.
    platform::AssetReference ARControllerPrefab;
    // The label of the content every AR view needs.
    platform::AssetReference ARCommonLabelRef;
    platform::Ref<ARController> controller;
    std::optional<platform::RoutineHandle> loadingCoroutine;

    // How long the cloud data may take before the view goes on without it (no versus, no alley-oop).
    static constexpr float kCloudDataTimeout = 10.0f;

    LOAD_AR_STATE currentState() const { return _currentState; }
    void nextState();
    void onGetRoster(const Roster& result);

    // The content keys state DOWN_LOAD_ASSETS asks for: the common label, then each roster tile's player
    // figure (its configuration's NAME, else the tile's Player text), without repeats.
    std::vector<std::string> downloadKeys() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void enter(LOAD_AR_STATE state);
    // A completion that moves on if the loader still exists and is still in `state`.
    Action completionOf(LOAD_AR_STATE state);
    void runLoading(platform::Routine routine);
    void stopLoading();
    platform::Routine giveUpWaitingForCloudData();
    void instantiateController();
    platform::Routine instantiateControllerWhenLoaded();
    platform::Routine finish();

    LOAD_AR_STATE _currentState = LOAD_AR_STATE::STARTUP;
    platform::Subscription rosterSubscription_;
    std::optional<platform::RoutineHandle> cloudTimeout_;
    // Loaded from the start, so that it is usually there by the time the state that needs it comes.
    platform::AssetHandle<platform::PrefabAsset> controllerTemplate_;
};

} // namespace tromo
