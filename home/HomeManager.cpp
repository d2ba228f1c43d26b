/*
 * Takes the home scene from its entry to the point where the guarded buttons respond. Start runs
 * the entry states, which call one another until the version gate makes them wait, and then links
 * the navigation bar and the page strip in both directions. The guarded buttons ask isBusy, which
 * reads that state and the open popups. The static openers ask neither, so other controllers can
 * share them.
 */
#include "home/HomeManager.h"

#include "account/AuthenticationManager.h"
#include "account/UserNamePopup.h"
#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "cloud/FirebaseAnalytics.h"
#include "data/Messages.h"
#include "home/PageSwiper.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "registration/RegisterTileScannerPopup.h"
#include "registration/TutorialRegisterPopup.h"
#include "roster_api/RosterManager.h"

namespace tromo {

using namespace platform;

HomeManager::Screens HomeManager::screens;

namespace {

constexpr std::string_view kNeedsTileForAnywhere =
    "You need to have at least one Tesselon registered to use Tromo Anywhere.";
constexpr std::string_view kLoginToRegister = "Please login to your account\nand check your connection.";

void open(const std::function<void()>& screen, std::string_view name) {
    // Calling an empty std::function throws std::bad_function_call, so an entry nobody has filled
    // must be tested first.
    if (screen)
        screen();
    else
        Log::warning("home: " + std::string(name) + " is not part of this build");
}

bool signedIn() {
    // A missing authentication manager counts as signed out.
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    return auth && auth->isAuthenticated();
}

} // namespace

void HomeManager::bind(TypeBuilder<HomeManager>& b) {
    b.TROMO_FIELD(settingButton).TROMO_FIELD(navigator).TROMO_FIELD(pageSwiper);
    b.TROMO_METHOD(OnGamePlayBtnClick).TROMO_METHOD(onDiscordBtnClicked).TROMO_METHOD(onSettingBtnClicked);
    b.TROMO_METHOD(OnTromoHVLShopButtonClick)
        .TROMO_METHOD(onTromoAnywhereClicked)
        .TROMO_METHOD(OnARViewBtnClick);
    b.TROMO_METHOD(onRegisterButtonClick).TROMO_METHOD(OnTutorialRegisterClick).TROMO_METHOD(DiamonClick);
    b.TROMO_METHOD(OpenWebHomePage);
}

void HomeManager::Start() {
    Screen::setOrientation(ScreenOrientation::Portrait);
    setCurrentState(HOME_STATE::STARTUP);
    if (Navigator* bar = navigator.get())
        navItemActivated_ =
            bar->OnItemActivated.subscribe([this](Navigator::NAV_ITEM_TYPE t) { OnNavItemActivated(t); });
    if (PageSwiper* strip = pageSwiper.get()) {
        // The strip is put on its first page before its changes are subscribed to, so a page event
        // raised inside this call does not reach the bar.
        strip->ChangePage(0);
        pageIdxChanged_ =
            strip->OnCurrentPageIdxChanged.subscribe([this](int page) { OnCurrentPageIdxChanged(page); });
    }
}

void HomeManager::setCurrentState(HOME_STATE state) {
    // Stored before the entry action runs, because next() and the gate's answer both read
    // currentState_. The calls nest: with no version gate, the single call from Start passes
    // through USERNAME and VERSION and returns with DONE stored.
    currentState_ = state;
    const auto next = [this] {
        // Steps by number, so the enumerators must stay consecutive and in running order: STARTUP
        // (0) gives USERNAME (1). It must not be called in DONE, since 4 names no state.
        setCurrentState(static_cast<HOME_STATE>(static_cast<int>(currentState_) + 1));
    };
    switch (state) {
    case HOME_STATE::STARTUP:
        next();
        break;
    case HOME_STATE::USERNAME: {
        // The offer does not hold the sequence up: the version gate runs while the popup is open.
        AuthenticationManager* auth = AuthenticationManager::Instance.get();
        // signedIn() reads the same instance, so when it is true auth is not null and may be
        // dereferenced. A name that is unset and one that is empty both bring up the offer.
        if (signedIn() && (!auth->PreferredUsername || auth->PreferredUsername->empty()))
            UserNamePopup::Create();
        next();
        break;
    }
    case HOME_STATE::VERSION: {
        FirebaseAnalytics* gate = FirebaseAnalytics::instance.get();
        if (!gate) {
            // Without the cloud services' component there is no gate to wait for.
            Log::warning("home: no version gate, going on");
            next();
            break;
        }
        Ref<HomeManager> self = this;
        gate->checkVersion([self] {
            // The gate may answer after the scene has gone, or after the scene was entered anew.
            HomeManager* home = self.get();
            // An answer in any state but VERSION is no longer waited for; a repeated one finds
            // DONE and changes nothing.
            if (home && home->currentState_ == HOME_STATE::VERSION)
                home->setCurrentState(HOME_STATE::DONE);
        });
        // Unless the gate has already answered, the sequence rests here, and the guarded buttons
        // stay without effect until it does.
        break;
    }
    case HOME_STATE::DONE:
        break;
    }
}

bool HomeManager::isBusy() const {
    // True in every state before DONE, even with no popup open. A press during that time is
    // dropped, not kept for later.
    return currentState_ != HOME_STATE::DONE || Utils::hasPopup();
}

void HomeManager::OnNavItemActivated(Navigator::NAV_ITEM_TYPE type) {
    // The item's number serves as the page index, so the order of NAV_ITEM_TYPE must match the
    // order of the pages in the strip. OnCurrentPageIdxChanged relies on the same match the other
    // way round.
    if (PageSwiper* strip = pageSwiper.get())
        strip->ChangePage(static_cast<int>(type));
}

void HomeManager::OnCurrentPageIdxChanged(int page) {
    if (Navigator* bar = navigator.get())
        bar->ActiveIndex(page, true);
}

void HomeManager::OnGamePlayBtnClick() {
    if (!isBusy())
        open(screens.gameModePopup, "the game-mode popup");
}

void HomeManager::onDiscordBtnClicked() {
    if (!isBusy())
        Utils::OpenDiscord();
}

void HomeManager::onSettingBtnClicked() {
    if (!isBusy())
        open(screens.settingsPopup, "the settings popup");
}

void HomeManager::OnTromoHVLShopButtonClick() {
    if (!isBusy())
        Utils::OpenShop();
}

void HomeManager::onTromoAnywhereClicked() {
    if (!isBusy())
        openTromoAnywhere();
}

void HomeManager::OnARViewBtnClick() {
    openARView();
}

void HomeManager::onRegisterButtonClick() {
    if (signedIn())
        RegisterTileScannerPopup::Create();
    else
        MessagePopup::Create(std::string(POPUPTITLE::SORRY), std::string(kLoginToRegister), {});
}

void HomeManager::OnTutorialRegisterClick() {
    TutorialRegisterPopup::Create();
}

void HomeManager::DiamonClick() {
    Utils::ShowComingSoonPopup();
}

void HomeManager::OpenWebHomePage() {
    Utils::OpenWebHome();
}

void HomeManager::openARView() {
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->PushARViewer(std::nullopt);
}

void HomeManager::openTromoAnywhere() {
    // NOTE: Only the user's own registered tiles count. Every roster lists the demo tiles too, and those
    // would let a user with nothing registered into a room that has nothing to place.
    RosterManager* rosters = RosterManager::instance.get();
    // A missing roster manager counts as having no tile, so the user gets the message instead of
    // entering the room.
    const bool hasTile = rosters && !rosters->getRosterResult().Tiles.empty();
    if (!hasTile) {
        MessagePopup::Create("", std::string(kNeedsTileForAnywhere), {});
        return;
    }
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->PushTromoAnywhere(std::nullopt);
}

} // namespace tromo
