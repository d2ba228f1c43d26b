/*
 * Fills the shared type registry with the platform UI types, the video player and the app's own
 * components. AppHost's constructor runs it before it creates the content catalogue, so the types
 * are known before launch() loads a scene. AppHost.cpp declares the function by hand, so a change
 * to its signature has to be made there too.
 */
#include "account/AuthenticationManager.h"
#include "app/BackKeyController.h"
#include "app/ConfirmPopup2.h"
#include "app/InitialLoadingManager.h"
#include "app/IntroManager.h"
#include "app/LoadingPanel.h"
#include "app/LoadingVideo.h"
#include "app/MessagePopup.h"
#include "app/Navigator.h"
#include "app/NavigatorButton.h"
#include "app/SceneMgr.h"
#include "app/ToastMsg.h"
#include "app/WaitingPopup.h"
#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "cloud/FirebaseAnalytics.h"
#include "cloud/OneSignalManager.h"
#include "home/EventManager.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/UiTypes.h"
#include "roster_api/RosterManager.h"
#include "versus/GamePlayManager.h"

namespace tromo {

// Every component type that scene and prefab data may name.
void registerAppTypes() {
    using platform::TypeRegistry;
    platform::registerUiTypes();
    auto& types = TypeRegistry::instance();
    types.add<platform::VideoPlayer>();

    types.add<SceneMgr>();
    types.add<InitialLoadingManager>();
    types.add<IntroManager>();
    types.add<MessagePopup>();
    // Registered as the concrete class: BasePopup has no entry here, and ConfirmPopup2::bind adds
    // the inherited members through bindBase.
    types.add<ConfirmPopup2>();
    types.add<WaitingPopup>();
    types.add<ToastMsg>();
    types.add<LoadingPanel>();
    types.add<LoadingVideo>();
    types.add<Navigator>();
    types.add<NavigatorButton>();
    types.add<BackKeyController>();

    // The asset manager fills BasePopup::creationHost when it wakes; until then GeneralCreate logs
    // an error and creates nothing.
    types.add<AssetManager>();
    types.add<AudioManager>();
    types.add<AuthenticationManager>();
    types.add<EventManager>();
    types.add<FirebaseAnalytics>();
    types.add<GamePlayManager>();
    types.add<OneSignalManager>();
    types.add<RosterManager>();
}

} // namespace tromo
