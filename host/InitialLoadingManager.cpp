/*
 * Carries the app from launch to its first screen through a fixed chain of states. Start takes the
 * first step; after that advance picks the next state, enter records it and runs its entry action,
 * and that action moves the chain on, either at once or through the callback from advanceLater
 * when its work ends. CurrentState holds the position, so an entry action has to bring about
 * exactly one advance. A manager that is absent is passed over rather than waited for.
 */
#include "host/InitialLoadingManager.h"

#include "account/AuthenticationManager.h"
#include "app/LoadingPanel.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "cloud/FirebaseAnalytics.h"
#include "cloud/OneSignalManager.h"
#include "data/ConfigManager.h"
#include "data/Definitions.h"
#include "data/PlayerPrefConstants.h"
#include "home/EventManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "roster_api/RosterManager.h"

namespace tromo {

using namespace platform;

namespace {
constexpr const char* kCameraPermission = "android.permission.CAMERA";
// Doubles as the divisor of the progress value, so DONE must stay the highest state: CONFIGS, 3 of
// 10, gives 0.3.
constexpr int kLastState = static_cast<int>(InitialLoadingManager::LOADING_STATE::DONE);
// Indexed by the numeric value of LOADING_STATE, so a state added to the enum needs its name at
// the same position here.
constexpr const char* kStateNames[] = {"STARTUP", "INIT_ADDRESSABLES", "INIT_FIREBASE", "CONFIGS", "TILES",
                                       "CAMERA_PERMISSION", "VERSION_CHECK", "EVENT_DATA", "ONESIGNAL",
                                       "AUTHENTICATE", "DONE"};
} // namespace

void InitialLoadingManager::bind(TypeBuilder<InitialLoadingManager>& b) {
    b.TROMO_FIELD(loadingPanel).TROMO_FIELD(eventPrefab).TROMO_FIELD(commonDataRefs);
}

// False without a device service as well as without the grant, which is why CAMERA_PERMISSION
// tests the device separately.
bool InitialLoadingManager::IsCameraPermissionGranted() {
    Device* device = services().device;
    return device && device->hasUserAuthorizedPermission(kCameraPermission);
}

void InitialLoadingManager::Start() {
    // The answer is dropped: the chain does not wait for it here, and CAMERA_PERMISSION asks again
    // if the grant is still absent by then.
    if (Device* device = services().device) device->requestUserPermission(kCameraPermission, [](PermissionAnswer) {});
    Engine& engine = Engine::current();
    if (!engine.Find("EventSystem") && !eventPrefab.is_null()) {
        if (GameObject* eventSystem = Instantiate(Prefab{"EventSystem", eventPrefab})) eventSystem->setName("EventSystem");
    }
    Screen::setNeverSleep(true);
    // CurrentState begins at STARTUP, so the first state entered is INIT_ADDRESSABLES.
    advance();
}

std::function<void()> InitialLoadingManager::advanceLater() {
    // Moves on from whatever CurrentState is when it runs, so a loader that called it twice would
    // cut short the wait of a later state.
    return [self = Ref<InitialLoadingManager>(this)] {
        if (self) self->advance();
    };
}

void InitialLoadingManager::advance() {
    const int next = static_cast<int>(CurrentState) + 1;
    if (next > kLastState) return;
    enter(static_cast<LOADING_STATE>(next));
}

void InitialLoadingManager::enter(LOADING_STATE state) {
    CurrentState = state;
    Log::info(std::string("loading state ") + kStateNames[static_cast<int>(state)]);
    // The entry action can run the following states within itself, down to DONE, which changes the
    // scene and may destroy this component; the Ref tells whether members can still be touched.
    Ref<InitialLoadingManager> self(this);
    runEntryAction(state);
    if (!self) return;
    if (LoadingPanel* panel = loadingPanel.get())
        panel->SetSliderValue(static_cast<float>(state) / static_cast<float>(kLastState), 0.3f);
}

void InitialLoadingManager::runEntryAction(LOADING_STATE state) {
    const bool online = !Utils::IsOffline();
    switch (state) {
    case LOADING_STATE::STARTUP: break;
    case LOADING_STATE::INIT_ADDRESSABLES:
        if (AssetManager* assets = AssetManager::instance.get())
            assets->init(advanceLater());
        else
            advance();
        break;
    case LOADING_STATE::INIT_FIREBASE:
        if (FirebaseAnalytics* firebase = FirebaseAnalytics::instance.get())
            firebase->Init(advanceLater());
        else
            advance();
        break;
    case LOADING_STATE::CONFIGS: ConfigManager::LoadLocalConfigAsync(advanceLater()); break;
    case LOADING_STATE::TILES:
        if (RosterManager* roster = RosterManager::instance.get()) {
            roster->Init();
            roster->loadSprites(advanceLater());
        } else {
            advance();
        }
        break;
    case LOADING_STATE::CAMERA_PERMISSION:
        // Whatever the answer is, it moves the chain on, so a refusal does not hold up the start.
        if (IsCameraPermissionGranted() || !services().device) {
            advance();
        } else {
            auto next = advanceLater();
            services().device->requestUserPermission(kCameraPermission, [next](PermissionAnswer) { next(); });
        }
        break;
    case LOADING_STATE::VERSION_CHECK:
        // Started but not waited for, like the event data and the push service in the next two
        // states; offline they are skipped.
        if (FirebaseAnalytics* firebase = FirebaseAnalytics::instance.get(); firebase && online) firebase->loadVersions();
        advance();
        break;
    case LOADING_STATE::EVENT_DATA:
        if (EventManager* events = EventManager::instance.get(); events && online) events->getDataFromFireStore();
        advance();
        break;
    case LOADING_STATE::ONESIGNAL:
        if (OneSignalManager* push = OneSignalManager::instance.get(); push && online) push->Init();
        advance();
        break;
    case LOADING_STATE::AUTHENTICATE: {
        AuthenticationManager* auth = AuthenticationManager::Instance.get();
        if (!online || !auth) {
            advance();
            break;
        }
        // Subscribed before RefreshSession, so that a status raised during that call is not
        // missed. REFRESHING_TOKEN is a stage on the way; whatever other status comes ends the
        // wait.
        authSubscription_ = auth->onAuthStatusChanged.subscribe([this](AUTHENTICATION_STATUS status) {
            if (status == AUTHENTICATION_STATUS::REFRESHING_TOKEN) return;
            // Dropped before moving on, or a later change of status would advance the chain a
            // second time.
            authSubscription_.reset();
            advance();
        });
        auth->RefreshSession();
        break;
    }
    case LOADING_STATE::DONE: leave(); break;
    }
}

void InitialLoadingManager::leave() {
    // Captures nothing of this component, so it does not depend on the component still being there
    // when the download ends.
    auto onReady = [] {
        Preferences* prefs = services().preferences;
        const int seenIntro = prefs ? prefs->getInt(PlayerPrefConstants::IS_FRESH_INSTALL, 0) : 0;
        SceneMgr* scenes = SceneMgr::instance.get();
        // Whatever the key's name suggests, a non-zero value leads to the home screen; 0, also the
        // result when nothing is stored, leads to the intro.
        if (seenIntro != 0) {
            if (AudioManager* audio = AudioManager::Instance.get()) audio->startInit();
            if (scenes) scenes->home();
        } else {
            Log::info("intro");
            if (scenes) scenes->Push(std::string(SCREENS::INTRO), LoadSceneMode::Single);
        }
    };
    if (AssetManager* assets = AssetManager::instance.get())
        assets->startCheckAndDownloadAssets(commonDataRefs, onReady);
    else
        onReady();
}

} // namespace tromo
