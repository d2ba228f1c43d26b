/*
 * Fills the shared type registry with the component classes and, in the same pass, sets the static
 * hooks through which lower layers open screens that live above them. AppHost's constructor calls
 * it as the first step of its body, well before launch() asks the content catalogue for a scene.
 * The registrations run straight through with no branches, so the same types are known whatever
 * options the run has. The hooks belong to classes rather than to a host, so they stay set after a
 * host is gone, and a second host in the same process assigns them again.
 */
#include "account/AuthenticationManager.h"
#include "account/BirthdayConfirmPopup.h"
#include "account/CalendarPopup.h"
#include "account/DateSelector.h"
#include "account/DeleteAccountPopup.h"
#include "account/ExistingAccountPopup.h"
#include "account/LoginForm.h"
#include "account/LoginManager.h"
#include "account/RegisterForm.h"
#include "account/ResetPasswordPopup.h"
#include "account/SignupForm.h"
#include "account/UnderageMessagePopup.h"
#include "account/UserNamePopup.h"
#include "anim_viewer/AnimViewer.h"
#include "anim_viewer/AnimViewerAnimationListItem.h"
#include "anim_viewer/AnimViewerAnimatorListPopup.h"
#include "anim_viewer/AnimViewerPlayerListItem.h"
#include "anim_viewer/AnimViewerPlayerListPopup.h"
#include "app/BackKeyController.h"
#include "ar/ARAssetManager.h"
#include "ar/ARController.h"
#include "ar/ARTrackingBridge.h"
#include "ar/ARViewFrameSource.h"
#include "ar/ARViewLoader.h"
#include "ar/ARViewManager.h"
#include "ar/BadgeManager.h"
#include "ar/ImageTargetItem.h"
#include "ar/ARBadgeButton.h"
#include "ar/ARTTNButton.h"
#include "ar/ARTargetTiersPopup.h"
#include "ar/ARTutorial.h"
#include "ar/ARTutorialManager.h"
#include "ar/ARVideoButtons.h"
#include "ar/LevelButtonARTargetTiersPopup.h"
#include "ar/TromoARButton.h"
#include "app/ConfirmPopup2.h"
#include "host/InitialLoadingManager.h"
#include "app/IntroManager.h"
#include "app/LoadingPanel.h"
#include "app/LoadingVideo.h"
#include "app/MessagePopup.h"
#include "app/Navigator.h"
#include "app/NavigatorButton.h"
#include "app/SceneMgr.h"
#include "app/ToastMsg.h"
#include "app/WaitingPopup.h"
#include "assets/AssetDownloaderProgressPopup.h"
#include "ar_room/ARLightEstimation.h"
#include "ar_room/ARPlaneChanger.h"
#include "ar_room/ARRoomLoader.h"
#include "ar_room/ARRoomManager.h"
#include "ar_room/ARTapToPlaceObject.h"
#include "ar_room/TromoAnywhereUI.h"
#include "ar_room/TromoFeatures.h"
#include "capture/GifProgressPopup.h"
#include "capture/GifRecorder.h"
#include "platform/gif/GifEncoder.h"
#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "audio/AudioManagerSFXPool.h"
#include "audio/ButtonTweenComponent.h"
#include "audio/OnClickSound.h"
#include "input/AutoRotate.h"
#include "input/BringCanvasToFrontOnEnable.h"
#include "input/ButtonActiveClick.h"
#include "input/DontHideCanvas.h"
#include "input/DragRotate.h"
#include "input/DragRotateItem.h"
#include "input/DragSwipe.h"
#include "input/DragToRotate.h"
#include "input/LookAtCamera.h"
#include "input/OrbitCamera.h"
#include "input/ScrollRectNested.h"
#include "cloud/AppUpdatePopup.h"
#include "cloud/FirebaseAnalytics.h"
#include "cloud/OneSignalManager.h"
#include "cloud/VersionDisplay.h"
#include "home/EventManager.h"
#include "home/FeaturedTromoController.h"
#include "home/HomeCenterDots.h"
#include "home/HomeContentContainer.h"
#include "home/HomeManager.h"
#include "home/HomeMenuEventManager.h"
#include "home/HomeNotificationManager.h"
#include "home/NotificationBar.h"
#include "home/TipOfTheDayController.h"
#include "home/TipOfTheDayManager.h"
#include "home/EventDisplayCarousel.h"
#include "home/EventStageView.h"
#include "home/HomeVersusEvent.h"
#include "home/LimitedTimeEvent.h"
#include "home/PlayerGroupEvent.h"
#include "home/SantaSleighFliesEvent.h"
#include "home/Sleigh.h"
#include "home/PageSwiper.h"
#include "home/PageTemplateSlot.h"
#include "platform/planes/ARPlaneManager.h"
#include "platform/planes/ARSession.h"
#include "platform/render/Animator.h"
#include "platform/render/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/OneShotEffect.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTypes.h"
#include "registration/BarcodeAwardedPopup.h"
#include "registration/CardItem.h"
#include "registration/DeregisterTilePopup.h"
#include "registration/NewAcquiredTilesPopup.h"
#include "registration/RegisterDigitalDropScannerPopup.h"
#include "registration/RegisterTileScannerPopup.h"
#include "registration/TutorialRegisterPopup.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterDotTweener.h"
#include "roster_ui/RosterHeader.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterItem.h"
#include "roster_ui/RosterItemController.h"
#include "roster_ui/RosterLevels.h"
#include "roster_ui/RosterSortItem.h"
#include "roster_ui/RosterSortPopup.h"
#include "roster_ui/RosterSumUp.h"
#include "roster_ui/RosterSumUpLevel.h"
#include "roster_ui/ListTTN.h"
#include "roster_ui/RosterDetailBadges.h"
#include "roster_ui/RosterDetailInformation.h"
#include "roster_ui/RosterInfoPopup.h"
#include "roster_ui/RosterFavoriteNotification.h"
#include "roster_ui/RosterInfoTileRotate.h"
#include "roster_ui/RosterTromoItem.h"
#include "roster_ui/RosterTromos.h"
#include "roster_ui/RosterVersusValues.h"
#include "roster_ui/SearchTileInfoResult.h"
#include "roster_ui/TTNItem.h"
#include "roster_ui/TesselonRotateAndZoom.h"
#include "roster_ui/TilesBackground.h"
#include "roster_ui/TilesBackgroundImage.h"
#include "roster_ui/tooltips.h"
#include "roster_ui/TTNListPopup.h"
#include "roster_ui/TileHistoryRow.h"
#include "roster_ui/ModsDetailsPopup.h"
#include "roster_ui/ModsDetailsPopupItem.h"
#include "roster_ui/RosterModsConfirmPanel.h"
#include "roster_ui/RosterModsFilterButton.h"
#include "roster_ui/RosterModsItem.h"
#include "roster_ui/RosterModsListPanel.h"
#include "roster_ui/RosterModsPopup.h"
#include "settings/ReportBugPopup.h"
#include "settings/SettingsPopup.h"
#include "settings/VideoPopup.h"
#include "units/BaseTrio.h"
#include "units/BaseUnit.h"
#include "units/BaseUnitBehaviour.h"
#include "units/BoxUnit.h"
#include "units/ChalkSmokeVFX.h"
#include "units/CommingSoon.h"
#include "units/CrownedStar.h"
#include "units/HomePlayer.h"
#include "units/LevelText.h"
#include "units/PlayerLoadManager.h"
#include "units/SeriesToken.h"
#include "units/ThroneCrownAnim.h"
#include "versus/GameModePopup.h"
#include "versus/GamePlayController.h"
#include "versus/GamePlayManager.h"
#include "versus/PlayerListItem.h"
#include "versus/PlayerListPopup.h"

namespace tromo {

// Every component type that scene and prefab data may name.
void registerAppTypes() {
    using platform::TypeRegistry;
    // The UI components are registered by the platform's own function, which keeps that list
    // beside the classes; Dropdown is added here explicitly as well.
    platform::registerUiTypes();
    // The reference matters: plain auto would ask for a copy of the registry, and the entries
    // below would go into that copy instead of the shared one.
    auto& types = TypeRegistry::instance();
    // Each call takes one concrete class as its template argument, so the class must be fully
    // declared by a header included above. A new component needs both the include and a line here.
    // Leaving the line out still compiles, and the gap shows up only when scene or prefab data
    // names the class.
    types.add<platform::VideoPlayer>();
    types.add<platform::AudioSource>();
    types.add<platform::Camera>();
    types.add<platform::Light>();
    types.add<platform::OneShotEffect>();
    types.add<platform::Dropdown>();
    types.add<platform::Animator>();
    // Renderer.h has no header per class, so both kinds of mesh renderer come from the one
    // include, and each still needs an entry of its own.
    types.add<platform::MeshRenderer>();
    types.add<platform::SkinnedMeshRenderer>();
    types.add<platform::BoxCollider>();
    // Taps that no UI takes go to the 3D object under them, as the main camera sees it.
    platform::EventSystem::worldRaycast = platform::Physics::objectAtScreenPoint;
    // The plane-detection types are registered in runs without a camera too, so that data naming
    // them can be read on a machine that has none.
    types.add<platform::ARSession>();
    types.add<platform::ARPlaneManager>();
    types.add<platform::TextMesh>();

    types.add<SceneMgr>();
    // AppHost::launch() loads the initial loading scene as soon as the catalogue is ready, which
    // makes this group the first one needed. The order within the list does not matter for that,
    // because this whole function has returned before launch() can be called.
    types.add<InitialLoadingManager>();
    types.add<IntroManager>();
    types.add<MessagePopup>();
    types.add<ConfirmPopup2>();
    types.add<WaitingPopup>();
    types.add<ToastMsg>();
    types.add<LoadingPanel>();
    types.add<LoadingVideo>();
    types.add<Navigator>();
    types.add<NavigatorButton>();
    types.add<BackKeyController>();

    // Only the type is made known here. Its settings, meaning the folders, the tracker and the
    // camera intrinsics, are handed over later in AppHost's constructor, where openCamera() calls
    // AssetManager::install().
    types.add<AssetManager>();
    types.add<AssetDownloaderProgressPopup>();
    types.add<AudioManager>();
    types.add<AudioManagerSFXPool>();
    types.add<OnClickSound>();
    types.add<ButtonTweenComponent>();
    types.add<ButtonActiveClick>();
    types.add<DragRotate>();
    types.add<DragRotateItem>();
    types.add<DragSwipe>();
    types.add<DragToRotate>();
    types.add<OrbitCamera>();
    types.add<ScrollRectNested>();
    types.add<AutoRotate>();
    types.add<LookAtCamera>();
    types.add<BringCanvasToFrontOnEnable>();
    types.add<DontHideCanvas>();
    // A platform class among the app's own. AppHost looks for its instance after each scene load
    // and, if saveFolder is still empty, points it at the run's cache folder; a folder that is
    // already set is left alone.
    types.add<platform::GifEncoder>();
    types.add<GifRecorder>();
    types.add<GifProgressPopup>();
    types.add<ARRoomLoader>();
    types.add<ARRoomManager>();
    types.add<TromoAnywhereUI>();
    types.add<ARTapToPlaceObject>();
    types.add<ARPlaneChanger>();
    types.add<ARLightEstimation>();
    types.add<TromoFeatures>();
    types.add<AuthenticationManager>();
    types.add<LoginManager>();
    types.add<LoginForm>();
    types.add<SignupForm>();
    types.add<RegisterForm>();
    types.add<ExistingAccountPopup>();
    types.add<ResetPasswordPopup>();
    types.add<UserNamePopup>();
    types.add<DateSelector>();
    types.add<BirthdayConfirmPopup>();
    types.add<UnderageMessagePopup>();
    // This popup cannot name the class that does the deleting, so its cancelAccount hook is filled
    // further down, next to the roster types.
    types.add<DeleteAccountPopup>();
    types.add<CalendarPopup>();
    types.add<EventManager>();
    // The home screen's own hooks, for the settings and the game modes, are set at the very end of
    // this function; until then its screens object holds neither.
    types.add<HomeManager>();
    types.add<HomeMenuEventManager>();
    types.add<HomeVersusEvent>();
    types.add<EventStageView>();
    types.add<EventDisplayCarousel>();
    types.add<LimitedTimeEvent>();
    types.add<PlayerGroupEvent>();
    types.add<SantaSleighFliesEvent>();
    types.add<Sleigh>();
    types.add<HomeNotificationManager>();
    types.add<NotificationBar>();
    // The manager keeps the tips and the current message, and raises OnTipChanged for those who
    // show it. It is registered separately from the controller, since each is a component in its
    // own right.
    types.add<TipOfTheDayManager>();
    types.add<TipOfTheDayController>();
    types.add<PageSwiper>();
    types.add<HomeCenterDots>();
    types.add<HomeContentContainer>();
    types.add<FeaturedTromoController>();
    types.add<PageTemplateSlot>();
    types.add<FirebaseAnalytics>();
    types.add<GamePlayManager>();
    types.add<PlayerLoadManager>();
    types.add<BaseUnit>();
    types.add<BoxUnit>();
    types.add<BaseTrio>();
    types.add<CrownedStar>();
    types.add<SeriesToken>();
    types.add<ChalkSmokeVFX>();
    types.add<ThroneCrownAnim>();
    types.add<LevelText>();
    types.add<CommingSoon>();
    types.add<HomePlayer>();
    // This one is not a component but a behaviour attached to animator states, so it goes into
    // StateMachineBehaviour's own table instead of the component registry. The name it is found by
    // is passed explicitly, so it must stay equal to the one used in the animator data.
    platform::StateMachineBehaviour::add<BaseUnitBehaviour>(BaseUnitBehaviour::typeName);
    types.add<GameModePopup>();
    types.add<GamePlayController>();
    types.add<PlayerListPopup>();
    types.add<PlayerListItem>();
    // The AR view's types are listed even though AppHost makes a camera and a tracker only when
    // the options name a camera. Code in them therefore has to cope with a run where
    // AppHost::camera() is null.
    types.add<ARAssetManager>();
    types.add<ARController>();
    types.add<ARTrackingBridge>();
    types.add<ARViewFrameSource>();
    types.add<ARViewLoader>();
    types.add<ARViewManager>();
    types.add<BadgeManager>();
    types.add<ImageTargetItem>();
    types.add<ARTargetTiersPopup>();
    types.add<LevelButtonARTargetTiersPopup>();
    types.add<ARBadgeButton>();
    types.add<ARTTNButton>();
    types.add<ARVideoButtons>();
    types.add<TromoARButton>();
    types.add<ARTutorialManager>();
    types.add<ARTutorial>();
    types.add<AnimViewer>();
    types.add<AnimViewerPlayerListPopup>();
    types.add<AnimViewerPlayerListItem>();
    types.add<AnimViewerAnimatorListPopup>();
    types.add<AnimViewerAnimationListItem>();
    types.add<OneSignalManager>();
    types.add<AppUpdatePopup>();
    types.add<VersionDisplay>();
    // The cancelAccount hook below calls a static function of this class, so the lambda captures
    // nothing and holds no reference to a particular instance.
    types.add<RosterManager>();
    types.add<RegisterTileScannerPopup>();
    types.add<RegisterDigitalDropScannerPopup>();
    types.add<BarcodeAwardedPopup>();
    types.add<TutorialRegisterPopup>();
    types.add<SettingsPopup>();
    types.add<ReportBugPopup>();
    types.add<VideoPopup>();
    // The account's popups sit below the roster client, which does the deleting.
    DeleteAccountPopup::cancelAccount = [] { RosterManager::StartCancelAccout(); };
    // The grid opens the new-tile card on its item; the card's folder sits below the grid's.
    RosterHomeContentContainer::newTilePopup = {
        [] { return NewAcquiredTilesPopup::exists(); },
        [](RosterItem& item) {
            // The item arrives as a plain reference, but the two callbacks below run after this
            // call has returned, when the grid may have dropped it. They capture this Ref instead
            // and test what get() gives back each time, so a vanished item makes them do nothing.
            platform::Ref<RosterItem> held(item);
            // The card gets the item's rectangle and its tile. The conditional yields a Tile by
            // value, so the card is given a copy and not a view into the item; an item with no
            // current tile passes a default-constructed Tile, because dereferencing currentTile
            // when it is empty would be undefined.
            NewAcquiredTilesPopup::Create(
                {item.gameObject().rectTransform(), item.currentTile ? *item.currentTile : Tile{},
                 [held] {
                     // The page is looked up when the callback runs, not captured when the card
                     // opens, since the scene may have changed in between. Scrolling needs both
                     // the page and the item, so it is skipped if either is gone.
                     RosterHomeContentContainer* page = RosterHomeContentContainer::instance.get();
                     if (RosterItem* shown = held.get(); shown && page) page->scrollTo(shown->transform());
                 },
                 [held] {
                     // The pulse needs the item alone, so unlike the scroll it does not ask
                     // whether the page still exists.
                     if (RosterItem* shown = held.get()) shown->StartPulseAnim();
                 }},
                nullptr);
        }};
    // The mods popup asks the roster page for its icons through this hook, because the page is
    // what maps a mod type to a sprite. The page is looked up on each call; with none alive the
    // answer is an empty string, which the caller must accept as having no icon.
    ModsDetailsPopupItem::modIcon = [](std::string_view modType) {
        const RosterHomeContentContainer* page = RosterHomeContentContainer::instance.get();
        return page ? page->getModSpriteFromType(modType) : std::string();
    };
    // The hooks set between the registrations do not depend on this order. They are static
    // members, so they can be assigned before their class is registered, as long as they are in
    // place before the first such component runs.
    types.add<RosterHomeContentContainer>();
    types.add<RosterItem>();
    types.add<RosterItemController>();
    types.add<RosterSortPopup>();
    types.add<RosterSortItem>();
    types.add<RosterHeader>();
    types.add<RosterSumUp>();
    types.add<RosterSumUpLevel>();
    types.add<RosterLevels>();
    types.add<RosterDotTweener>();
    types.add<SearchTileInfoResult>();
    types.add<TileHistoryRow>();
    types.add<RosterInfoPopup>();
    types.add<RosterDetailInformation>();
    types.add<RosterDetailBadges>();
    // This class has no header of its own in the list above; its declaration comes in with another
    // of the roster headers.
    types.add<RosterDetailBadgesSlot>();
    types.add<RosterTromos>();
    types.add<RosterTromoItem>();
    types.add<RosterVersusValues>();
    types.add<ListTTN>();
    types.add<TTNItem>();
    types.add<TTNListPopup>();
    types.add<RosterInfoTileRotate>();
    types.add<TesselonRotateAndZoom>();
    types.add<RosterFavoriteNotification>();
    // The lower-case spelling is the class's real name, so it must not be tidied here alone.
    types.add<tooltips>();
    types.add<TilesBackground>();
    types.add<TilesBackgroundImage>();
    // The function is assigned directly, without a lambda, so a change to the signature of showIn
    // must still fit the hook's type or this line stops compiling.
    RosterHomeContentContainer::showTileInfo = SearchTileInfoResult::showIn;
    // The item is passed on by reference and nothing is kept here. The lambda has no return
    // statement, so whatever Create gives back is dropped.
    RosterItem::openDetails = [](RosterItem& item) { RosterInfoPopup::Create(item); };
    types.add<CardItem>();
    types.add<NewAcquiredTilesPopup>();
    types.add<DeregisterTilePopup>();
    types.add<RosterModsPopup>();
    types.add<RosterModsListPanel>();
    types.add<RosterModsItem>();
    types.add<RosterModsFilterButton>();
    types.add<RosterModsConfirmPanel>();
    types.add<ModsDetailsPopup>();
    types.add<ModsDetailsPopupItem>();
    // The home screen's settings button opens the settings, which sit above the home screen.
    HomeManager::screens.settingsPopup = [] { SettingsPopup::Create(); };
    // This fills a second member of the same shared screens object, for the same reason: the
    // versus screens sit above the home screen, which can then open them without including them.
    HomeManager::screens.gameModePopup = [] { GameModePopup::Create(); };
}

} // namespace tromo
