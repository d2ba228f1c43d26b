// The settings popup on the whole app: its account area against the stand-in user pool, the animation
// viewer's access list from the cloud database, and the controls that store what they set.

#include "settings/SettingsPopup.h"

#include "account/AuthenticationManager.h"
#include "account/ExistingAccountPopup.h"
#include "app/BuildSettings.h"
#include "app/ConfirmPopup2.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "audio/AudioManager.h"
#include "data/PreferenceAccessors.h"
#include "home/HomeManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/settings/SettingsFixture.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tromo::testing {
namespace {

using namespace platform;
using nlohmann::json;

class SettingsPopupTest : public SettingsFixture {};

TEST_F(SettingsPopupTest, SigningOutSwapsTheAccountButtonsAtOnce) {
    start();
    signIn();
    SettingsPopup& popup = openSettings();
    EXPECT_TRUE(shown(popup.logOutButton));
    EXPECT_TRUE(shown(popup.deleteAccountButton));
    EXPECT_FALSE(shown(popup.exisingUserButton));
    EXPECT_FALSE(shown(popup.createAccountButton));
    ASSERT_TRUE(popup.userId && popup.email && popup.userName);
    EXPECT_EQ(popup.userId->text, AuthenticationManager::TromoID());
    EXPECT_FALSE(popup.userId->text.empty());
    EXPECT_EQ(popup.email->text, kEmail);
    EXPECT_EQ(popup.userName->text, "Setter");

    ASSERT_TRUE(app->click("SettingsPopup/Panel/Layout/AccountButtons/LogOutButton"));
    ASSERT_TRUE(app->runUntil([] { return ConfirmPopup2::instance.get() != nullptr; }, 3));
    app->step();
    EXPECT_EQ(ConfirmPopup2::instance->titleTMP->text, "LOGOUT");
    EXPECT_EQ(ConfirmPopup2::instance->messageTMP->text, "Do you want to Logout?");
    ASSERT_TRUE(app->click("ConfirmPopup2/Panel/YesButton"));
    // Checked in the frame the sign-out ends in: the popup follows the status, not a later refresh.
    ASSERT_TRUE(app->runUntil([this] { return !auth().isAuthenticated(); }, 10));
    ASSERT_EQ(SettingsPopup::instance.get(), &popup);
    EXPECT_FALSE(shown(popup.logOutButton));
    EXPECT_FALSE(shown(popup.deleteAccountButton));
    EXPECT_TRUE(shown(popup.exisingUserButton));
    EXPECT_TRUE(shown(popup.createAccountButton));
    // The stored account goes when the sign-out has ended; the profile follows it.
    ASSERT_TRUE(app->runUntil([this] { return auth().authStatus() == AUTHENTICATION_STATUS::NONE; }, 10));
    ASSERT_EQ(SettingsPopup::instance.get(), &popup);
    EXPECT_FALSE(popup.userId->gameObject().activeSelf()) << "no public id is shown once signed out";
    EXPECT_TRUE(popup.email->text.empty());
}

TEST_F(SettingsPopupTest, LoggingInHidesTheSettingsUntilTheLoginPopupHasGone) {
    start();
    SettingsPopup& popup = openSettings();
    ASSERT_TRUE(app->click("SettingsPopup/Panel/Layout/AccountButtons/ExistingUserButton"));
    ASSERT_TRUE(app->runUntil([] { return ExistingAccountPopup::instanceObject.get() != nullptr; }, 3));
    app->step();
    EXPECT_FALSE(popup.gameObject().activeSelf());
    ExistingAccountPopup::instanceObject->GetComponent<ExistingAccountPopup>()->close();
    ASSERT_TRUE(app->runUntil([] { return ExistingAccountPopup::instanceObject.get() == nullptr; }, 3));
    EXPECT_TRUE(popup.gameObject().activeSelf());
    EXPECT_TRUE(shown(popup.exisingUserButton)) << "shown again, it shows the account as it is";
}

TEST_F(SettingsPopupTest, TheAnimationViewerButtonFollowsTheAccessList) {
    start();
    database->setDocument("features", "Anim Viewer", json{{"Emails", json::array({{{"address", kEmail}}})}});
    signIn();
    SettingsPopup& popup = openSettings();
    EXPECT_TRUE(app->runUntil([&] { return shown(popup.animViewerButton); }, 3));

    // The popup listens: a change made while it is open shows at once.
    database->setDocument("features", "Anim Viewer",
                          json{{"Emails", json::array({{{"address", kEmail}, {"disabled", true}}})}});
    EXPECT_TRUE(app->runUntil([&] { return !shown(popup.animViewerButton); }, 3));

    // Listed again, then signed out: an account that is gone sees no viewer, without waiting for a change.
    database->setDocument("features", "Anim Viewer", json{{"Emails", json::array({{{"address", kEmail}}})}});
    ASSERT_TRUE(app->runUntil([&] { return shown(popup.animViewerButton); }, 3));
    auth().SignOut();
    ASSERT_TRUE(app->runUntil([this] { return !auth().isAuthenticated(); }, 10));
    ASSERT_EQ(SettingsPopup::instance.get(), &popup);
    EXPECT_FALSE(shown(popup.animViewerButton));
}

TEST_F(SettingsPopupTest, TheHomeSettingsButtonOpensTheSettingsAndItsControlsStoreTheirValues) {
    start();
    signIn();
    ASSERT_TRUE(app->runUntilScene("Home"));
    ASSERT_TRUE(app->runUntil(
        [this] {
            const HomeManager* home = app->find<HomeManager>();
            return home && !home->isBusy();
        },
        10));
    ASSERT_TRUE(app->click("Canvas/Header/SettingsButton"));
    ASSERT_TRUE(app->runUntil([] { return SettingsPopup::instance.get() != nullptr; }, 3));
    app->step(2);
    SettingsPopup& popup = *SettingsPopup::instance;

    ASSERT_TRUE(popup._sfxSlider && popup._musicSlider && popup.ARLandscapeToggle);
    popup._musicSlider->setValue(0.25f);
    popup._sfxSlider->setValue(0.75f);
    EXPECT_FLOAT_EQ(AudioManager::Instance->musicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(AudioManager::Instance->soundEffectsVolume(), 0.75f);
    const bool landscape = Utils::ARLandscape();
    ASSERT_TRUE(app->click("SettingsPopup/Panel/Layout/Landscape/Toggle"));
    EXPECT_EQ(Utils::ARLandscape(), !landscape);

    ASSERT_TRUE(app->click("SettingsPopup/Panel/Layout/Support/SupportButton"));
    ASSERT_FALSE(app->device().openedUrls.empty());
    EXPECT_EQ(app->device().openedUrls.back(),
              "mailto:" + BuildSettings::current().supportEmail + "?subject=Tromo%20HVL");

    // Copying the public id puts it on the clipboard.
    ASSERT_TRUE(app->click("SettingsPopup/Panel/Layout/Account/ID_Button"));
    EXPECT_EQ(app->device().clipboard(), AuthenticationManager::TromoID());

    // The intro is played on top of the current screen.
    ASSERT_TRUE(app->click("SettingsPopup/Panel/Layout/Intro/WatchIntroButton"));
    EXPECT_TRUE(app->runUntil(
        [] {
            const auto& extra = SceneMgr::instance->AdditiveScenes;
            return std::find(extra.begin(), extra.end(), "Intro") != extra.end();
        },
        5));
    EXPECT_EQ(app->activeSceneName(), "Home");

    // A second one replaces the first, whose close action runs.
    int closed = 0;
    popup.onCloseCallback = [&closed] { ++closed; };
    SettingsPopup::Create();
    ASSERT_TRUE(
        app->runUntil([&] { return SettingsPopup::instance && SettingsPopup::instance.get() != &popup; }, 3));
    EXPECT_EQ(closed, 1);
    app->step(2);
    EXPECT_EQ(app->findAll<SettingsPopup>().size(), 1u);
}

} // namespace
} // namespace tromo::testing
