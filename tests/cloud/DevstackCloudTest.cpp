/*
 * Starts the app against a local server that carries a document database and a push registration
 * service, and follows one launch through both. The server's own settings are installed as build
 * settings before the launch, which is how the app finds it. Replies arrive over a connection, so
 * the test polls for each result before it checks the details that depend on it.
 */
#include "cloud/AppUpdatePopup.h"
#include "cloud/FirebaseAnalytics.h"
#include "cloud/OneSignalManager.h"
#include "platform/engine/Services.h"
#include "platform/push/PushClient.h"
#include "platform/ui/Text.h"
#include "services/docdb/DocumentDatabaseModule.h"
#include "services/docdb/PushRegistrationModule.h"
#include "tests/cloud/CloudTestSupport.h"
#include "tests/services/docdb/DevstackTestServer.h"

#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::DevstackTestServer;
using tromo::testing::LoopbackHttpClient;
using tromo::testing::TestApp;

// The whole app against the stand-in services: the start-up reads the seeded versions and registers
// the device for push; the gate then offers the seeded update to the installed build 0.
TEST(AgainstTheDevstack, StartUpReadsTheSeededVersionsRegistersForPushAndTheGateOffersTheUpdate) {
    const auto dataDir = tromo::testing::makeCloudTempDir("tromo-devstack");
    devstack::DocumentDatabaseModule documents;
    devstack::PushRegistrationModule push;
    // The server is handed pointers to the two modules, so they are declared before it and
    // destroyed after it.
    DevstackTestServer server({&documents, &push}, dataDir);
    ASSERT_TRUE(server.isRunning());

    tromo::testing::ScopedBuildSettings restore;
    const auto written = server.settings();
    BuildSettings settings = BuildSettings::current();
    settings.cloudDbProjectId = written.at("cloudDbProjectId");
    settings.cloudDbEndpoint = written.at("cloudDbEndpoint");
    settings.pushAppId = written.at("pushAppId");
    settings.pushEndpoint = written.at("pushEndpoint");
    BuildSettings::install(settings);
    {
        // The app lives in an inner block, so it is gone before the server stops and before the
        // old build settings come back.
        TestApp::Options options;
        options.launch = false;
        TestApp app(options);
        LoopbackHttpClient http;
        // Set before the launch, because the start-up already sends requests.
        services().http = &http;
        app.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
        app.host().launch();
        ASSERT_TRUE(app.runUntilScene("Login"));
        FirebaseAnalytics& firebase = *FirebaseAnalytics::instance;
        // The list arrives some frames after the login scene, so the test steps the app until it
        // is there; the limit turns a missing reply into a failure instead of a hang.
        ASSERT_TRUE(app.runUntil([&] { return firebase.latestVersionInfo.has_value(); }, 5));
        EXPECT_TRUE(FirebaseAnalytics::FirebaseAppInstance.lock());

        // Seeded: 56 for Android, 57 for all, 60 for iOS only.
        EXPECT_EQ(firebase.versions.size(), 2u);
        // Of the two records kept, 56 and 57, the higher number is the latest; 60 was dropped with
        // its platform.
        EXPECT_EQ(firebase.latestVersionInfo->number, "57");

        ASSERT_TRUE(app.runUntil([&] { return push.deviceCount() == 1; }, 5));
        PushClient* client = OneSignalManager::instance->pushClient();
        ASSERT_NE(client, nullptr);
        EXPECT_FALSE(client->launchURLsInApp());
        // The lookup result is dereferenced, which relies on the wait for one registered device
        // above. The notification state is waited for separately, as it may reach the server later
        // than the registration.
        ASSERT_TRUE(app.runUntil([&] { return push.device(client->deviceId())->notificationTypes == 1; }, 5));

        int passed = 0;
        // The callback would run only if the gate let the user through; with the offer on screen
        // the count has to stay at 0.
        firebase.checkVersion([&] { ++passed; });
        ASSERT_TRUE(app.runUntil([] { return AppUpdatePopup::instanceObject.get() != nullptr; }, 2));
        EXPECT_EQ(AppUpdatePopup::instanceObject->messageText->text,
                  "New version: 1.5.0\nNew duo animations for the spring set.\nThe AR view remembers its "
                  "last orientation.");
        EXPECT_TRUE(AppUpdatePopup::instanceObject->skipBtnObject->activeSelf());
        EXPECT_EQ(passed, 0);
        // This is the start of the line logged when the cloud check fails, so its absence shows
        // that the check succeeded.
        EXPECT_FALSE(app.logged("Could not resolve"));
        EXPECT_FALSE(app.logged("warning: versions"));
    }
    std::filesystem::remove_all(dataDir);
}
