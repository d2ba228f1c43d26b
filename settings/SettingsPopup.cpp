/*
 * Shows the state of the audio, sign-in, roster and asset services in one popup and passes the
 * user's taps and slider moves back to them. OnEnable reads the current values and subscribes to
 * changes, and OnDisable drops those subscriptions, so a popup that was hidden catches up when it
 * is shown again. Sign-in changes go through onAuthStatus, which picks the account buttons and
 * starts listening to the features collection. Download sizes arrive later through callbacks that
 * first test whether the popup still exists. Code that shows or hides buttons is followed by
 * rebuildLayout, which closes the gaps.
 */
#include "settings/SettingsPopup.h"

#include "account/AuthenticationManager.h"
#include "account/DeleteAccountPopup.h"
#include "account/ExistingAccountPopup.h"
#include "account/UserNamePopup.h"
#include "app/BuildSettings.h"
#include "app/ConfirmPopup2.h"
#include "app/SceneMgr.h"
#include "app/ToastMsg.h"
#include "app/Utils.h"
#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "data/Definitions.h"
#include "data/PreferenceAccessors.h"
#include "platform/clouddb/CloudDatabase.h"
#include "platform/engine/Device.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/net/Url.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "roster_api/RosterManager.h"
#include "settings/AnimViewerAccess.h"
#include "settings/ReportBugPopup.h"

namespace tromo {

using namespace platform;

// The settings popup that is open now, or null. It is set when the template has loaded, not when
// Create is called, so it stays null during loading.
Ref<SettingsPopup> SettingsPopup::instance;

namespace {

constexpr std::string_view kFeaturesCollection = "features";
constexpr std::string_view kSupportSubject = "Tromo HVL";
// The room between two rows of the rebuilt column.
constexpr float kRowSpacing = 24;

// Switches the button's whole object, so a hidden row is skipped by rebuildLayout; a missing
// button is ignored.
void showObject(const Ref<Button>& button, bool shown) {
    if (Button* b = button.get())
        b->gameObject().SetActive(shown);
}

// A missing button counts as hidden, so it cannot keep the download container open.
bool isActive(const Ref<Button>& button) {
    const Button* b = button.get();
    return b && b->gameObject().activeSelf();
}

} // namespace

void SettingsPopup::bind(TypeBuilder<SettingsPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(_sfxSlider)
        .TROMO_FIELD(_musicSlider)
        .TROMO_FIELD(exisingUserButton)
        .TROMO_FIELD(logOutButton);
    b.TROMO_FIELD(createAccountButton).TROMO_FIELD(deleteAccountButton).TROMO_FIELD(downloadContainer);
    b.TROMO_FIELD(downloadAllTargetsButton).TROMO_FIELD(downloadRetiredTargetsButton).TROMO_FIELD(ID_Button);
    b.TROMO_FIELD(userId).TROMO_FIELD(tromoIdToastMsg).TROMO_FIELD(animViewerButton).TROMO_FIELD(layout);
    b.TROMO_FIELD(userName).TROMO_FIELD(email).TROMO_FIELD(ARLandscapeToggle);
    b.TROMO_FIELD(allTargetKeys).TROMO_FIELD(retiredTargetsKeys);
    // These handlers are bound by name. OnARInLandscapeToggleChanged is not among them because
    // OnEnable subscribes it in code; binding it as well could make one change arrive twice.
    b.TROMO_METHOD(close).TROMO_METHOD(OnSFXValueChange).TROMO_METHOD(OnMusicValueChange);
    b.TROMO_METHOD(onLoginClicked)
        .TROMO_METHOD(onLogoutClicked)
        .TROMO_METHOD(onCreateAccountClicked)
        .TROMO_METHOD(deleteAccount);
    b.TROMO_METHOD(UserNameClicked).TROMO_METHOD(onTromoIdClicked).TROMO_METHOD(DownloadAllTargetsClicked);
    b.TROMO_METHOD(DownloadRetiredTargetsClicked).TROMO_METHOD(watchIntro).TROMO_METHOD(reportBug);
    b.TROMO_METHOD(onSupportClicked).TROMO_METHOD(onAnimViewerClicked);
}

std::vector<std::string> SettingsPopup::defaultRetiredTargetsKeys() {
    // The players of the first seasons whose tiles are no longer made; their targets are an extra download.
    return {"Avery Brooks",   "Marcus Vale",  "Theo Lindqvist", "Dante Okafor",    "Jalen Pierce",
            "Rafael Moreno",  "Kenji Arata",  "Isaiah Grant",   "Noah Castellano", "Malik Johnson-Reyes",
            "Luka Petrović",  "Zion Hart",    "Elijah Stone",   "Andre Mbeki",     "Cole Whitaker",
            "Darius Flint",   "Omar Haddad",  "Tobias Engel",   "Xavier Quinn",    "Jerome Banks",
            "Felix Navarro",  "Hugo Laurent", "Mateo Ruiz",     "Desmond Ward",    "Samir Patel",
            "Grant Oyelaran", "Jordan Vale",  "Jordan Pike",    "Kai Nakamura",    "Bastian Kroll",
            "Caleb Monroe",   "Victor Ashby", "Emeka Obi",      "Ronan Walsh",     "Tyrese Holloway",
            "Micah Delgado"};
}

void SettingsPopup::Create() {
    if (SettingsPopup* open = instance.get()) {
        // Cleared before close(), which runs the popup's close callback: if that callback calls
        // Create again, the inner call finds no open popup and does not close this one a second
        // time.
        instance = nullptr;
        open->close();
    }
    GeneralCreate("SettingsPopup", [](GameObject& object) {
        auto* popup = object.GetComponent<SettingsPopup>();
        if (!popup)
            return;
        // Another settings popup may have opened while this template was loading.
        if (SettingsPopup* open = instance.get(); open && open != popup)
            open->close();
        // Example: two quick calls of Create both find null. The first template to load becomes
        // the instance; the second closes it and takes its place, so one popup remains.
        instance = popup;
    });
}

// The callback runs while the popup still exists, and it is emptied first so that a second close()
// does not run it again. OnDestroy does not call it, so code that needs the callback has to go
// through close().
void SettingsPopup::close() {
    if (onCloseCallback)
        std::exchange(onCloseCallback, {})();
    DestroyPopup(this);
}

void SettingsPopup::OnDestroy() {
    // A popup replaced by a newer one may be destroyed after the newer one was recorded; the test
    // keeps it from wiping out that record.
    if (instance.get() == this)
        instance = nullptr;
}

// ---- Shown and hidden ----

void SettingsPopup::OnEnable() {
    if (Toggle* toggle = ARLandscapeToggle.get()) {
        // Set without notifying, and before subscribing, so that showing the stored setting does
        // not count as a change by the user and write it back. The sliders below follow the same
        // rule.
        toggle->SetIsOnWithoutNotify(Utils::ARLandscape());
        landscapeToggled_ =
            toggle->onValueChanged.subscribe([this](bool on) { OnARInLandscapeToggleChanged(on); });
    }
    if (AudioManager* audio = AudioManager::Instance.get()) {
        if (Slider* sfx = _sfxSlider.get())
            sfx->SetValueWithoutNotify(audio->soundEffectsVolume());
        if (Slider* music = _musicSlider.get())
            music->SetValueWithoutNotify(audio->musicVolume());
    }
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get()) {
        authStatusChanged_ = auth->onAuthStatusChanged.subscribe(
            [this](AUTHENTICATION_STATUS status) { onAuthStatus(status); });
        // The current status is passed on by hand, so the buttons are right before a first event
        // comes. The argument carries nothing: onAuthStatus reads the state from the manager
        // itself.
        onAuthStatus(auth->authStatus());
        preferredUsernameChanged_ =
            auth->onPreferredUsernameChanged.subscribe([this](const std::string& name) {
                if (Text* label = userName.get())
                    label->setText(name);
            });
        if (Text* label = userName.get())
            label->setText(auth->PreferredUsername.value_or(""));
    }
    if (RosterManager* roster = RosterManager::instance.get())
        rosterReceived_ = roster->onGetRoster.subscribe([this](const Roster&) { refreshProfile(); });
    // The sizes may come back later, and each answer lays out the column again; the rebuild below
    // places the rows as they are known now.
    checkDownloads();
    rebuildLayout();
}

void SettingsPopup::OnDisable() {
    // The features listener is not dropped here. The connected() test in onAuthStatus keeps the
    // next OnEnable from opening a second one beside it.
    authStatusChanged_.reset();
    rosterReceived_.reset();
    preferredUsernameChanged_.reset();
    landscapeToggled_.reset();
}

// ---- Account ----

void SettingsPopup::onAuthStatus(AUTHENTICATION_STATUS) {
    const AuthenticationManager* auth = AuthenticationManager::Instance.get();
    // Without a manager the user counts as signed out, which shows the buttons for creating an
    // account and for an existing one.
    const bool signedIn = auth && auth->isAuthenticated();
    showObject(deleteAccountButton, signedIn);
    showObject(logOutButton, signedIn);
    showObject(createAccountButton, !signedIn);
    showObject(exisingUserButton, !signedIn);
    refreshProfile();
    showAnimViewerAccess();
    // Opened only after sign-in, and not again while connected, since this method runs at each
    // status change and each time the popup is shown.
    if (signedIn && !featuresCollectionReference.connected()) {
        if (CloudDatabase* db = CloudDatabase::defaultInstance()) {
            featuresCollectionReference = db->listenCollection(
                std::string(kFeaturesCollection),
                [this](const CloudSnapshot& snapshot) { onFeatures(snapshot); },
                [](const std::string& message) { Log::warning("features: " + message); });
        } else {
            Log::warning("features: no cloud database");
        }
    }
    rebuildLayout();
}

void SettingsPopup::refreshProfile() {
    const std::string id = AuthenticationManager::TromoID();
    if (Text* label = userId.get()) {
        label->setText(id);
        // An empty id hides the label and, below, disables the button that would copy it.
        label->gameObject().SetActive(!id.empty());
    }
    Utils::setButtonInteractable(ID_Button.get(), !id.empty());
    if (Text* label = email.get())
        label->setText(AuthenticationManager::Email());
}

void SettingsPopup::onFeatures(const CloudSnapshot& snapshot) {
    // Kept so that a later sign-in or sign-out can be judged at once, without waiting for another
    // snapshot.
    features_ = snapshot;
    showAnimViewerAccess();
    rebuildLayout();
}

void SettingsPopup::showAnimViewerAccess() {
    // NOTE: judged for the account signed in now, so that signing out hides the entry at once rather than
    // leaving it to the next change of the collection; signed out, the address is empty and never matches.
    const AuthenticationManager* auth = AuthenticationManager::Instance.get();
    const std::string address =
        auth && auth->isAuthenticated() ? AuthenticationManager::Email() : std::string();
    // Until a first snapshot has arrived features_ is empty and the button stays hidden, even for
    // an account that has access.
    showObject(animViewerButton, features_ && hasAnimViewerAccess(*features_, address));
}

void SettingsPopup::onLoginClicked() {
    const AuthenticationManager* auth = AuthenticationManager::Instance.get();
    // A sign-in or token refresh is already under way, so the tap is ignored rather than starting
    // another beside it.
    if (auth && (auth->authStatus() == AUTHENTICATION_STATUS::REFRESHING_TOKEN ||
                 auth->authStatus() == AUTHENTICATION_STATUS::LOG_IN))
        return;
    ExistingAccountPopup::Create([self = Ref<SettingsPopup>(this)](ExistingAccountPopup& popup) {
        if (!self)
            return;
        // Hidden only once the other popup exists, so the user is not left with neither. Showing
        // this one again runs OnEnable, which picks up an account signed in meanwhile.
        self->gameObject().SetActive(false);
        popup.onDestroyedCallback = [self] {
            if (self)
                self->gameObject().SetActive(true);
        };
    });
}

void SettingsPopup::onLogoutClicked() {
    ConfirmPopup2::Create("LOGOUT", "Do you want to Logout?", "",
                          [] {
                              // The manager is looked up when the user confirms, and nothing of
                              // this popup is captured, so the answer works even if the settings
                              // have closed. The buttons change through the status event.
                              if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
                                  auth->SignOut();
                          },
                          {});
}

void SettingsPopup::onCreateAccountClicked() {
    // Closed first, so the close callback runs before the scene changes; nothing after this line
    // uses the popup's members.
    close();
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->Push(std::string(SCREENS::LOGIN), LoadSceneMode::Single);
}

void SettingsPopup::deleteAccount() {
    DeleteAccountPopup::Create();
}

void SettingsPopup::UserNameClicked() {
    UserNamePopup::Create();
}

void SettingsPopup::onTromoIdClicked() {
    const AuthenticationManager* auth = AuthenticationManager::Instance.get();
    if (!auth || !auth->isAuthenticated())
        return;
    // Copies what the label shows, which refreshProfile has set, so the clipboard matches the
    // screen.
    if (Device* device = services().device)
        device->setClipboard(userId ? userId->text : std::string());
    if (ToastMsg* toast = tromoIdToastMsg.get())
        toast->show("");
}

// ---- Sound and the AR view ----

void SettingsPopup::OnSFXValueChange() {
    AudioManager* audio = AudioManager::Instance.get();
    if (audio && _sfxSlider)
        audio->soundEffectsVolume(_sfxSlider->value());
}

void SettingsPopup::OnMusicValueChange() {
    AudioManager* audio = AudioManager::Instance.get();
    if (audio && _musicSlider)
        audio->musicVolume(_musicSlider->value());
}

void SettingsPopup::OnARInLandscapeToggleChanged(bool val) {
    // Stores the setting that OnEnable reads back the next time the popup is shown.
    Utils::setARLandscape(val);
}

// ---- Downloads and the intro ----

void SettingsPopup::checkDownloads() {
    // The two checks are independent and may answer in either order, each for its own button.
    checkDownload(allTargetKeys, "allTarget Assets size: ", downloadAllTargetsButton);
    checkDownload(retiredTargetsKeys, "retiredTarget Assets size: ", downloadRetiredTargetsButton);
}

// The callback keeps logName as a bare pointer, so it must outlive the check, as the string
// literals passed by checkDownloads do. The button is a copied Ref for the same reason.
void SettingsPopup::checkDownload(const std::vector<std::string>& keys, const char* logName,
                                  Ref<Button> button) {
    AssetManager* assets = AssetManager::instance.get();
    if (!assets)
        return;
    // The size may arrive after the popup has gone.
    assets->startCheckAssetsSize(keys, [self = Ref<SettingsPopup>(this), logName, button](long size) {
        Log::info(logName + std::to_string(size));
        if (!self)
            return;
        // A size above 0 means there is something left to download. The container is worked out
        // from both buttons at each answer, so the order does not matter: with sizes 0 and 500 the
        // first button ends hidden, the second shown and the container open.
        showObject(button, size > 0);
        if (GameObject* container = self->downloadContainer.get())
            container->SetActive(isActive(self->downloadAllTargetsButton) ||
                                 isActive(self->downloadRetiredTargetsButton));
        self->rebuildLayout();
    });
}

void SettingsPopup::downloadThenCheck(std::vector<std::string> keys) {
    AssetManager* assets = AssetManager::instance.get();
    if (!assets)
        return;
    // Both sizes are checked again afterwards, so a button goes away when its size comes back as 0
    // and stays for another try when it does not.
    assets->startCheckAndDownloadAssets(std::move(keys), [self = Ref<SettingsPopup>(this)] {
        if (self)
            self->checkDownloads();
    });
}

void SettingsPopup::DownloadAllTargetsClicked() {
    downloadThenCheck(allTargetKeys);
}

void SettingsPopup::DownloadRetiredTargetsClicked() {
    downloadThenCheck(retiredTargetsKeys);
}

void SettingsPopup::watchIntro() {
    AssetManager* assets = AssetManager::instance.get();
    if (!assets)
        return;
    // The scene is pushed from the callback, once the asset manager reports back. It captures
    // nothing of the popup, so it works after the settings have closed.
    assets->startCheckAndDownloadAsset("Intro Video", [] {
        if (SceneMgr* scenes = SceneMgr::instance.get())
            scenes->Push(std::string(SCREENS::INTRO), LoadSceneMode::Additive);
    });
}

// ---- Support ----

void SettingsPopup::reportBug() {
    ReportBugPopup::Create({});
}

// For the subject "Tromo HVL" the address ends in "?subject=Tromo%20HVL".
std::string SettingsPopup::supportMailUrl() {
    // Spaces come out as %20 rather than "+", which mail apps would show as they are.
    return "mailto:" + BuildSettings::current().supportEmail + "?subject=" + percentEncode(kSupportSubject);
}

void SettingsPopup::onSupportClicked() {
    if (Device* device = services().device)
        device->openURL(supportMailUrl());
}

void SettingsPopup::onAnimViewerClicked() {
    // The viewer is a scene of its own, opened by name: its folder sits above this one.
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->Push(std::string(SCREENS::ANIM_VIEWER), LoadSceneMode::Single);
}

// ---- Layout ----

void SettingsPopup::rebuildLayout() {
    // Stacks the shown rows from the top of the column down, so that hidden rows leave no gap.
    GameObject* column = layout.get();
    if (!column)
        return;
    float top = 0;
    for (const auto& row : column->children()) {
        RectTransform* rect = row->rectTransform();
        if (!rect || !row->activeSelf())
            continue;
        // Both anchors and the pivot sit at the top centre, so the position is the distance from
        // the column's top to the row's top, and sizeDelta.y is the row's own height.
        rect->anchorMin = {0.5f, 1};
        rect->anchorMax = {0.5f, 1};
        rect->pivot = {0.5f, 1};
        // Negative because y grows upwards. Example: rows of height 100, 80 (hidden) and 60 give
        // positions 0 and -124, since the hidden row adds neither its height nor the spacing of
        // 24.
        rect->anchoredPosition = {0, -top};
        top += rect->sizeDelta.y + kRowSpacing;
    }
}

} // namespace tromo
