#pragma once

#include "app/BasePopup.h"
#include "platform/clouddb/CloudDocument.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {
class Button;
class GameObject;
class Slider;
class Text;
class Toggle;
} // namespace tromo::platform

namespace tromo {

enum class AUTHENTICATION_STATUS : int;
class ToastMsg;

// The settings: sound volumes, the AR landscape switch, the account (names, public id, sign-in and
// sign-out, deletion), extra content downloads, the intro again, support and bug reports, and the
// animation viewer for the accounts on its access list. At most one is open.
class SettingsPopup : public BasePopup {
    TROMO_COMPONENT(SettingsPopup)
public:
    platform::Ref<platform::Slider> _sfxSlider;
    platform::Ref<platform::Slider> _musicSlider;
    platform::Ref<platform::Button> exisingUserButton;
    platform::Ref<platform::Button> logOutButton;
    platform::Ref<platform::Button> createAccountButton;
    platform::Ref<platform::Button> deleteAccountButton;
    platform::Ref<platform::GameObject> downloadContainer;
    platform::Ref<platform::Button> downloadAllTargetsButton;
    platform::Ref<platform::Button> downloadRetiredTargetsButton;
    platform::Ref<platform::Button> ID_Button;
    platform::Ref<platform::Text> userId;
    platform::Ref<ToastMsg> tromoIdToastMsg;
    platform::Ref<platform::Button> animViewerButton;
    // The column of rows; rows that are hidden take no room once it is rebuilt.
    platform::Ref<platform::GameObject> layout;
    platform::Ref<platform::Text> userName;
    platform::Ref<platform::Text> email;
    platform::Ref<platform::Toggle> ARLandscapeToggle;

    // The content keys of every tile target, and of the targets of retired tiles.
    std::vector<std::string> allTargetKeys = {"Player"};
    std::vector<std::string> retiredTargetsKeys = defaultRetiredTargetsKeys();
    // The listener on the "features" collection, from the first signed-in status on.
    platform::Subscription featuresCollectionReference;
    std::function<void()> onCloseCallback;

    static platform::Ref<SettingsPopup> instance;

    static std::vector<std::string> defaultRetiredTargetsKeys();

    // Closes an open one (running its onCloseCallback) and opens a new one.
    static void Create();
    void close();
    // The back key and the close button come here too, so the callback runs whichever way it closes.
    void Close() override { close(); }

    void OnSFXValueChange();
    void OnMusicValueChange();
    void OnARInLandscapeToggleChanged(bool val);
    void onLoginClicked();
    void onLogoutClicked();
    // Leaves for the login screen, where accounts are made.
    void onCreateAccountClicked();
    void deleteAccount();
    void UserNameClicked();
    void onTromoIdClicked();
    void DownloadAllTargetsClicked();
    void DownloadRetiredTargetsClicked();
    void watchIntro();
    void reportBug();
    void onSupportClicked();
    void onAnimViewerClicked();

    // The mail address the support link opens with, subject included.
    static std::string supportMailUrl();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void onAuthStatus(AUTHENTICATION_STATUS status);
    void refreshProfile();
    void onFeatures(const platform::CloudSnapshot& snapshot);
    void showAnimViewerAccess();
    void checkDownloads();
    void checkDownload(const std::vector<std::string>& keys, const char* logName,
                       platform::Ref<platform::Button> button);
    void downloadThenCheck(std::vector<std::string> keys);
    void rebuildLayout();

    platform::Subscription authStatusChanged_;
    platform::Subscription rosterReceived_;
    platform::Subscription preferredUsernameChanged_;
    platform::Subscription landscapeToggled_;
    // The last "features" read, judged again for whoever is signed in when the account changes.
    std::optional<platform::CloudSnapshot> features_;
};

} // namespace tromo
