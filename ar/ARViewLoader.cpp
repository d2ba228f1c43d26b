/*
 * Drives the start of the AR view as a state machine. Start begins loading the controller
 * template, listens for the roster and takes the first step; from then on enter starts the work of
 * a state, and a completion, a roster announcement or a time-out calls nextState. States whose
 * manager is missing, and some when offline, are passed over at once. Work that runs as a routine
 * shares one handle, loadingCoroutine, so a routine that moves the state on itself must give that
 * handle up first. SCREEN runs finish, which ends with the loader destroying its own object.
 */
#include "ar/ARViewLoader.h"

#include "account/AuthenticationManager.h"
#include "app/LoadingPanel.h"
#include "app/Utils.h"
#include "ar/ARAssetManager.h"
#include "ar/ARController.h"
#include "ar/ARViewManager.h"
#include "assets/AssetManager.h"
#include "data/ConfigManager.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Services.h"
#include "roster_api/RosterManager.h"
#include "versus/GamePlayManager.h"

#include <algorithm>

namespace tromo {

using namespace platform;

namespace {
// Indexed by the number of the state, so the order must match LOAD_AR_STATE: AR_ASSETS is 5 and
// takes the sixth name.
constexpr const char* kStateNames[] = {"STARTUP",          "CONFIGS",
                                       "VERSUS_DATA",      "TRACKER_DATASETS",
                                       "TRACKER_INIT",     "AR_ASSETS",
                                       "GET_ROSTER",       "INSTANTIATE_AR_CONTROLLER",
                                       "DOWN_LOAD_ASSETS", "INIT_AR_CONTROLLER",
                                       "SCREEN",           "DONE"};
} // namespace

const char* loadARStateName(LOAD_AR_STATE state) {
    return kStateNames[static_cast<int>(state)];
}

void ARViewLoader::bind(TypeBuilder<ARViewLoader>& b) {
    b.TROMO_FIELD(loadingPanel).TROMO_FIELD(ARControllerPrefab).TROMO_FIELD(ARCommonLabelRef);
}

// The subscription is made before the first step, because states can be passed over within one
// call and the roster state must not be reached with nobody listening.
void ARViewLoader::Start() {
    if (ContentCatalogue* content = services().content)
        controllerTemplate_ = content->load<PrefabAsset>(ARControllerPrefab.key);
    if (RosterManager* roster = RosterManager::instance.get())
        rosterSubscription_ = roster->onGetRoster.subscribe([this](const Roster& r) { onGetRoster(r); });
    nextState();
}

void ARViewLoader::OnDestroy() {
    rosterSubscription_ = {};
    stopLoading();
    ContentCatalogue::release(controllerTemplate_);
}

// From INIT_AR_CONTROLLER (9) this enters SCREEN (10); from SCREEN the next number is 11, DONE,
// and the call does nothing.
void ARViewLoader::nextState() {
    const int next = static_cast<int>(_currentState) + 1;
    // DONE is never entered: the finishing routine of SCREEN removes the loader.
    if (next >= static_cast<int>(LOAD_AR_STATE::DONE))
        return;
    enter(static_cast<LOAD_AR_STATE>(next));
}

// The roster can be announced at other times as well; outside GET_ROSTER an announcement must not
// push the loader past a state that is still working.
void ARViewLoader::onGetRoster(const Roster&) {
    if (_currentState == LOAD_AR_STATE::GET_ROSTER)
        nextState();
}

// The state is captured by value and compared on the call. If the time-out has already moved the
// loader from VERSUS_DATA (2) to TRACKER_DATASETS (3), the late cloud answer still carries 2 and
// is ignored.
ARViewLoader::Action ARViewLoader::completionOf(LOAD_AR_STATE state) {
    return [self = Ref<ARViewLoader>(this), state] {
        if (self && self->_currentState == state)
            self->nextState();
    };
}

// Stops the previous loading routine and also a cloud time-out still running, so at most one
// loading routine is held at a time.
void ARViewLoader::runLoading(Routine routine) {
    stopLoading();
    loadingCoroutine = StartRoutine(std::move(routine));
}

void ARViewLoader::stopLoading() {
    if (loadingCoroutine)
        StopRoutine(*loadingCoroutine);
    loadingCoroutine.reset();
    if (cloudTimeout_)
        StopRoutine(*cloudTimeout_);
    cloudTimeout_.reset();
}

// The state is recorded before its work starts, because a completion may be called before the
// starting call returns and would be ignored if the old state were still there.
void ARViewLoader::enter(LOAD_AR_STATE state) {
    _currentState = state;
    Log::info(std::string("AR loading state ") + loadARStateName(state));
    const bool offline = Utils::IsOffline();
    switch (state) {
    case LOAD_AR_STATE::STARTUP:
    case LOAD_AR_STATE::DONE:
        break;
    case LOAD_AR_STATE::CONFIGS:
        ConfigManager::LoadLocalConfigAsync(completionOf(state));
        break;
    case LOAD_AR_STATE::VERSUS_DATA: {
        ARViewManager* manager = ARViewManager::instance.get();
        if (offline || !manager) {
            nextState();
            break;
        }
        // A query that never answers would hold the view here for good: past the time-out it goes on
        // without the cloud data, which only takes away versus and alley-oop contacts.
        cloudTimeout_ = StartRoutine(giveUpWaitingForCloudData());
        manager->getDataFromFireStore(completionOf(state));
        break;
    }
    case LOAD_AR_STATE::TRACKER_DATASETS:
        if (AssetManager* assets = AssetManager::instance.get())
            assets->StartExtractTrackerDatasets(completionOf(state));
        else
            nextState();
        break;
    case LOAD_AR_STATE::TRACKER_INIT:
        if (AssetManager* assets = AssetManager::instance.get())
            runLoading(assets->InitTracker(completionOf(state)));
        else
            nextState();
        break;
    case LOAD_AR_STATE::AR_ASSETS:
        if (ARAssetManager* arAssets = ARAssetManager::instance.get())
            arAssets->init(completionOf(state));
        else
            nextState();
        break;
    case LOAD_AR_STATE::GET_ROSTER: {
        const AuthenticationManager* auth = AuthenticationManager::Instance.get();
        const bool signedIn = auth && auth->authStatus() == AUTHENTICATION_STATUS::AUTHENTICATED;
        // Offline a fetch may find no cached roster and announce nothing: the view then goes on with the
        // roster the app already holds, as it does for a user who is not signed in.
        if (!signedIn || offline) {
            if (signedIn)
                Log::info("AR view offline: the roster held is used");
            enter(LOAD_AR_STATE::INSTANTIATE_AR_CONTROLLER);
        } else {
            // No completion is passed here: the announcement that reaches onGetRoster moves the
            // loader on.
            RosterManager::StartGetRoster();
        }
        break;
    }
    case LOAD_AR_STATE::INSTANTIATE_AR_CONTROLLER:
        // An invalid handle will never finish, so it goes straight on like a finished one; a valid
        // handle that is still loading is waited for.
        if (controllerTemplate_.isDone() || !controllerTemplate_.isValid())
            instantiateController();
        else
            runLoading(instantiateControllerWhenLoaded());
        break;
    case LOAD_AR_STATE::DOWN_LOAD_ASSETS: {
        AssetManager* assets = AssetManager::instance.get();
        if (offline || !assets) {
            nextState();
            break;
        }
        assets->startCheckAndDownloadAssets(downloadKeys(), completionOf(state));
        break;
    }
    case LOAD_AR_STATE::INIT_AR_CONTROLLER: {
        ARController* c = controller.get();
        if (!c) {
            nextState();
            break;
        }
        // The progress callback holds the panel by Ref, not by pointer, and does nothing once the
        // panel is gone.
        Ref<LoadingPanel> panel = loadingPanel;
        runLoading(c->ActiveImageTargets(
            [panel](float progress) {
                if (LoadingPanel* p = panel.get())
                    p->SetSliderValue(progress, 0.1f);
            },
            completionOf(state)));
        break;
    }
    case LOAD_AR_STATE::SCREEN:
        runLoading(finish());
        break;
    }
}

// Without a template the controller stays empty and an error is logged, but loading goes on:
// INIT_AR_CONTROLLER then finds no controller and is passed over.
void ARViewLoader::instantiateController() {
    Ref<ARViewLoader> self(this);
    if (const PrefabAsset* made = controllerTemplate_.result()) {
        if (GameObject* object = Instantiate(made->prefab))
            controller = object->GetComponent<ARController>();
        if (ARController* c = controller.get())
            c->initImageTargets();
    }
    // Making the object and its image targets runs other components' code, so the loader is
    // checked again before its members are used.
    if (!self)
        return;
    if (!controller)
        Log::error("AR view: no image targets (the template " + ARControllerPrefab.key + " did not load)");
    nextState();
}

Routine ARViewLoader::instantiateControllerWhenLoaded() {
    while (controllerTemplate_.isValid() && !controllerTemplate_.isDone())
        co_await nextFrame();
    // The handle is dropped before moving on, since a later state's runLoading would otherwise
    // stop this routine while it is still executing.
    loadingCoroutine.reset();
    instantiateController();
}

// Tiles of players A, A and B give the common label, A and B, in that order. A player without a
// configuration, or with an empty NAME, goes in under the tile's own text.
std::vector<std::string> ARViewLoader::downloadKeys() const {
    std::vector<std::string> keys;
    const auto add = [&keys](std::string key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(std::move(key));
    };
    add(ARCommonLabelRef.key);
    if (const RosterManager* roster = RosterManager::instance.get())
        for (const Tile& tile : roster->getRosterResult().AllTiles()) {
            const PlayerConfig* config = ConfigManager::getPlayerConfigByName(tile.Player);
            add(config && !config->NAME.empty() ? config->NAME : tile.Player);
        }
    return keys;
}

Routine ARViewLoader::giveUpWaitingForCloudData() {
    co_await seconds(kCloudDataTimeout);
    cloudTimeout_.reset();
    // A cloud answer does not stop this timer, so it may wake in a later state. States are not
    // entered twice, which makes the comparison enough to tell that the wait is over.
    if (_currentState != LOAD_AR_STATE::VERSUS_DATA)
        co_return;
    Log::warning("AR view: the cloud data did not come; going on without versus and alley-oop data");
    nextState();
}

// The full bar stays for half a second before the panel goes. The orientation is set before the
// manager lays out its UI, and the tutorial starts in portrait alone.
Routine ARViewLoader::finish() {
    if (LoadingPanel* panel = loadingPanel.get())
        panel->SetSliderValue(1, 0.1f);
    co_await seconds(0.5f);
    if (LoadingPanel* panel = loadingPanel.get())
        Engine::current().Destroy(&panel->gameObject());
    co_await nextFrame();
    const bool landscape = Utils::ARLandscape();
    Screen::setOrientation(landscape ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
    if (!landscape)
        if (GamePlayManager* game = GamePlayManager::instance.get()) {
            game->InitARTutorialIfAvailable();
            game->SetTutorialStateIfPossible(ARTutorialState::TROMO_ART);
        }
    if (ARViewManager* manager = ARViewManager::instance.get())
        manager->InitUI();
    co_await endOfFrame();
    // Destroying the object leads to OnDestroy and stopLoading, which must not find the handle of
    // this running routine.
    loadingCoroutine.reset();
    Engine::current().Destroy(&gameObject());
}

} // namespace tromo
