/*
 * Drives the version gate and its neighbours through the running app with an in-memory database.
 * Published records are filtered by platform and the highest number becomes the latest version;
 * the gate compares that with the installed build record and either calls back or shows an offer.
 * Loading the list and reading the build record both take frames, so tests step the app between a
 * request and its checks. The remaining tests cover the start-up check, the version label and push
 * registration.
 */
#include "app/Utils.h"
#include "cloud/AppUpdatePopup.h"
#include "cloud/FirebaseAnalytics.h"
#include "cloud/OneSignalManager.h"
#include "cloud/VersionDisplay.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Prefab.h"
#include "platform/push/PushClient.h"
#include "platform/ui/Text.h"
#include "tests/cloud/CloudTestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace tromo;
using namespace tromo::platform;
using nlohmann::json;
using tromo::testing::ContentWithBuild;
using tromo::testing::FakeCloudApp;
using tromo::testing::TestApp;

namespace {

// The record has neither "force" nor "notes", so both keep their defaults; an offer made from it
// is forced and has no notes.
json version(const std::string& number, const std::string& name, const std::string& device = "ALL") {
    return {{"number", number}, {"version", name}, {"device", device}};
}

// Replaces the published versions and reads them again, as the start-up does once.
void publish(FakeCloudApp& run, const std::vector<std::pair<std::string, json>>& documents) {
    // Clearing first keeps documents of an earlier case from staying in the list. The two steps at
    // the end give the read time to deliver its result.
    run.database->clear("versions");
    for (const auto& [id, fields] : documents)
        run.database->setDocument("versions", id, fields);
    run.firebase().loadVersions();
    run.app->step(2);
}

// Counts how often the gate let the user through. The callback captures this object's address, so
// the object must stay in place until a pending check has finished.
struct Gate {
    int passed = 0;
    std::function<void()> callback() {
        return [this] { ++passed; };
    }
};

// An offer counts as shown only if the static instance is alive, its object is active along with
// its parents, and a search of the app finds such a popup. A popup that was closed or hidden
// therefore gives null.
AppUpdatePopup* shownOffer(const TestApp& app) {
    AppUpdatePopup* popup = AppUpdatePopup::instanceObject.get();
    return popup && popup->gameObject().activeInHierarchy() && app.find<AppUpdatePopup>() ? popup : nullptr;
}

} // namespace

TEST(CloudStartUp, TheCheckReportsFromItsWorkerAndStartUpGoesOnWhateverItFinds) {
    {
        FakeCloudApp run;
        // Taken before the launch, so the comparison below shows that the start-up adopted the
        // installed app and did not make one of its own.
        const auto app = CloudApp::defaultInstance();
        run.launch();
        EXPECT_EQ(FirebaseAnalytics::FirebaseAppInstance.lock(), app);
        EXPECT_TRUE(run.app->logged("cloud services ready"));
        // The two comparisons enclose the report: the check begins in the INIT_FIREBASE state, and
        // CONFIGS is entered only after its result has been logged.
        EXPECT_LT(run.app->logIndex("loading state INIT_FIREBASE"),
                  run.app->logIndex("cloud services ready"));
        EXPECT_LT(run.app->logIndex("cloud services ready"), run.app->logIndex("loading state CONFIGS"));
    }
    {
        TestApp::Options options;
        options.launch = false;
        TestApp app(options);
        // These options cannot be used, so the check ends in an error. The start-up must still
        // reach the login scene, with no cloud app recorded.
        CloudOptions invalid;
        invalid.projectId = "";
        invalid.endpoint = "http://127.0.0.1:1/docdb/";
        auto installed = CloudApp::installDefault(
            std::make_shared<CloudApp>(invalid, std::make_unique<FakeCloudDatabase>()));
        app.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
        app.host().launch();
        ASSERT_TRUE(app.runUntilScene("Login"));
        EXPECT_TRUE(
            app.logged("error: Could not resolve all cloud service dependencies: UnavailableInvalid"));
        EXPECT_FALSE(FirebaseAnalytics::FirebaseAppInstance.lock());
    }
    {
        // In a window the frames never wait for the check: they go on at their own pace and its report is
        // picked up at the end of the frame in which it has come. Frames here are a few milliseconds
        // apart, as a window's are, since a worker thread may take that long to be scheduled at all.
        FakeCloudApp run;
        run.app->engine().clock().realTime = true;
        run.app->host().launch();
        // The loop is bounded at 1000 frames, at least two seconds of sleeping, so a report that
        // never comes ends in a failed expectation and not in an endless wait.
        for (int frame = 0; frame < 1000 && !run.app->logged("cloud services ready"); ++frame) {
            run.app->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(run.app->logged("cloud services ready"));
        EXPECT_TRUE(run.app->runUntilScene("Login"));
        EXPECT_LT(run.app->logIndex("cloud services ready"), run.app->logIndex("loading state CONFIGS"));
    }
    {
        TestApp::Options options;
        options.offline = true;
        FakeCloudApp run(options);
        run.launch();
        // The shortened text also matches the "cloud services ready" line, so this shows that the
        // successful report was not logged either.
        EXPECT_FALSE(run.app->logged("cloud services"));
        EXPECT_FALSE(FirebaseAnalytics::FirebaseAppInstance.lock());
        EXPECT_EQ(run.database->reads(), 0) << "offline, no version list is read";
    }
}

TEST(VersionList, KeepsThisPlatformsRecordsAndTheHighestNumberWins) {
    // One published list with its expected outcome: `kept` holds the document ids in the order
    // they are read, and `latest` the version name of the winner, or nothing if no winner can be
    // chosen.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, json>> documents;
        std::vector<std::string> kept;
        std::optional<std::string> latest;
    };
    // Each field tests a different conversion: an integer for text, text for a boolean, and an
    // array that mixes text with an integer.
    json wrongKinds = {
        {"number", 58}, {"force", "yes"}, {"notes", json::array({"a", 3})}, {"device", "ANDROID"}};
    // In the device case "android" and "ANDROID,IOS" both match this platform, but lower-case
    // "all" does not stand for "ALL". So 70 and 71 are dropped and 56 wins over 55 and 54. In the
    // unreadable cases "5x" leaves no latest version even though 90 is valid, unless its record
    // was already dropped for its platform.
    const Case cases[] = {
        {"57 for all and 60 for iOS only",
         {{"a", version("57", "1.5.0")}, {"b", version("60", "1.6.0", "IOS")}},
         {"a"},
         "1.5.0"},
        {"device names",
         {{"a", version("55", "a", "android")},
          {"b", version("56", "b", "ANDROID,IOS")},
          {"c", version("54", "c", "ALL")},
          {"d", version("70", "d", "iOS")},
          {"e", version("71", "e", "all")}},
         {"a", "b", "c"},
         "b"},
        {"equal numbers: the first in query order",
         {{"a", version("80", "2.0.0")}, {"b", version("80", "2.0.1")}},
         {"a", "b"},
         "2.0.0"},
        {"an unreadable number spoils the order",
         {{"a", version("5x", "bad")}, {"b", version("90", "9.0")}},
         {"a", "b"},
         std::nullopt},
        {"an unreadable number on iOS does not count",
         {{"a", version("5x", "bad", "IOS")}, {"b", version("90", "9.0")}},
         {"b"},
         "9.0"},
        {"nothing published", {}, {}, std::nullopt},
        {"fields of the wrong kind", {{"w", wrongKinds}}, {"w"}, ""}, // the last: looked at below
    };
    FakeCloudApp run;
    run.launch();
    // One app serves all the cases, since publishing replaces the whole list each time.
    for (const auto& c : cases) {
        publish(run, c.documents);
        std::vector<std::string> kept;
        for (const auto& v : run.firebase().versions)
            kept.push_back(v.Id);
        EXPECT_EQ(kept, c.kept) << c.name;
        const auto& latest = run.firebase().latestVersionInfo;
        EXPECT_EQ(latest ? std::optional<std::string>(latest->version) : std::nullopt, c.latest) << c.name;
    }
    // From here on the checks look at the list left by the last case, so a new case has to be
    // added before that one.
    ASSERT_EQ(run.firebase().versions.size(), 1u);
    const VersionInfo& odd = run.firebase().versions.front();
    EXPECT_EQ(odd.number, "58") << "an integer serves as text";
    EXPECT_TRUE(odd.force) << "a force that is not a boolean keeps its default";
    EXPECT_EQ(odd.notes, (std::vector<std::string>{"a", "3"}));
    EXPECT_TRUE(run.app->logged("warning: cloud database: versions/w: force: expected boolean, found text"));
    EXPECT_TRUE(run.app->logged("versions: the number of a is not a decimal integer"));
}

TEST(VersionGate, TheSameBuildPassesAnOlderOneIsOfferedTheUpdateAndASkipHoldsUntilANewerVersion) {
    {
        // The installed build equals the published number, 57 against 57, so there is nothing to
        // offer. The content folder is declared before the app because the app reads the build
        // record from it during the check.
        ContentWithBuild content(tromo::testing::buildRecord(57));
        TestApp::Options options;
        options.contentDir = content.dir;
        FakeCloudApp run(options);
        run.database->setDocument("versions", "v", version("57", "1.5.0"));
        run.launch();
        Gate gate;
        run.firebase().checkVersion(gate.callback());
        // The build record is loaded as content, which takes a few frames; the gate can only
        // decide after that.
        run.app->step(3);
        EXPECT_EQ(gate.passed, 1);
        EXPECT_EQ(shownOffer(*run.app), nullptr);
        EXPECT_FALSE(run.firebase().loadBuildConfigHandle.isValid())
            << "the build record is released after use";
    }
    ContentWithBuild content(tromo::testing::buildRecord(56));
    TestApp::Options options;
    options.contentDir = content.dir;
    FakeCloudApp run(options);
    // The installed build is 56 and the published one 57, so the gate has an offer to make.
    // "force" is set to false because the skip button is shown only on an offer that is not
    // forced.
    json offered = version("57", "1.5.0");
    offered["notes"] = {"Two new duos.", "A faster roster."};
    offered["force"] = false;
    run.database->setDocument("versions", "v", offered);
    run.launch();

    Gate gate;
    run.firebase().checkVersion(gate.callback());
    run.app->step(3);
    AppUpdatePopup* popup = shownOffer(*run.app);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(gate.passed, 0) << "no call back while the offer is up";
    EXPECT_EQ(popup->messageText->text, "New version: 1.5.0\nTwo new duos.\nA faster roster.");
    EXPECT_TRUE(popup->skipBtnObject->activeSelf());

    // Skipping does three things that are checked below: it closes the popup, stores the version
    // name "1.5.0" and runs the callback the gate had kept.
    ASSERT_TRUE(run.app->click("AppUpdatePopup/Panel/SkipButton"));
    run.app->step(1);
    EXPECT_EQ(shownOffer(*run.app), nullptr);
    EXPECT_EQ(Utils::skipVersion(), "1.5.0");
    EXPECT_EQ(gate.passed, 1) << "skipping passes the gate that showed the offer";
    // No step follows before the count is checked, so the callback has to run inside the call
    // itself.
    run.firebase().checkVersion(gate.callback());
    EXPECT_EQ(gate.passed, 2) << "a skipped version passes at once";

    // The earlier record stays published, and 58 beats 57. The stored skip names "1.5.0" while the
    // latest is now "1.5.1", so the gate makes an offer again and the count stays at 2.
    json newer = version("58", "1.5.1");
    run.database->setDocument("versions", "w", newer);
    run.firebase().loadVersions();
    run.app->step(2);
    run.firebase().checkVersion(gate.callback());
    run.app->step(3);
    ASSERT_NE(shownOffer(*run.app), nullptr);
    EXPECT_EQ(AppUpdatePopup::instanceObject->versionInfo.version, "1.5.1");
    EXPECT_EQ(gate.passed, 2);
}

TEST(VersionGate, AForcedOfferHasNoSkipItsUpdateOpensTheStoreAndTheBackKeyStillClosesIt) {
    FakeCloudApp run;
    // Even number 3 is above the installed build of the project's own content, so an offer
    // appears.
    run.database->setDocument("versions", "v", version("3", "0.3.0")); // no "force": forced
    run.launch();
    Gate gate;
    run.firebase().checkVersion(gate.callback());
    run.app->step(3);
    AppUpdatePopup* popup = shownOffer(*run.app);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->skipBtnObject->activeSelf());
    // Without notes the message is the version line alone, with no line break after it.
    EXPECT_EQ(popup->messageText->text, "New version: 0.3.0");

    // Comparing the whole list also shows that the store was opened exactly once.
    ASSERT_TRUE(run.app->click("AppUpdatePopup/Panel/UpdateButton"));
    EXPECT_EQ(run.app->device().openedUrls, std::vector<std::string>{BuildSettings::current().appStoreLink});
    EXPECT_NE(shownOffer(*run.app), nullptr) << "the offer stays after opening the store";

    // The back key closes even a forced offer, but neither runs the callback nor stores a skip, so
    // the user has not passed the gate.
    run.app->pressBack();
    run.app->step(1);
    EXPECT_EQ(shownOffer(*run.app), nullptr);
    EXPECT_FALSE(AppUpdatePopup::instanceObject);
    EXPECT_EQ(gate.passed, 0);
    EXPECT_EQ(Utils::skipVersion(), "") << "closing is not skipping";
}

TEST(VersionGate, OfflineOrWithoutAListTheGatePassesAndABrokenBuildRecordHoldsItWithALine) {
    {
        TestApp::Options options;
        options.offline = true;
        FakeCloudApp run(options);
        run.database->setDocument("versions", "v", version("99", "9.9.9"));
        run.launch();
        // The device is online again, but the start-up did not read the list while it was offline.
        // With no latest version known the gate passes at once.
        run.app->device().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        Gate gate;
        run.firebase().checkVersion(gate.callback());
        EXPECT_EQ(gate.passed, 1) << "offline at start-up, the run has no version list";
        run.firebase().loadVersions();
        run.app->step(2);
        ASSERT_TRUE(run.firebase().latestVersionInfo);
        // Now 99 is known and would be offered, so only the lost connection can explain why the
        // gate passes.
        run.app->device().reachability = NetworkReachability::NotReachable;
        run.firebase().checkVersion(gate.callback());
        EXPECT_EQ(gate.passed, 2) << "offline now";
        EXPECT_EQ(shownOffer(*run.app), nullptr);
    }
    // The text is valid JSON but an array where a record is expected, so no installed build number
    // can be read from it.
    ContentWithBuild content("[1, 2]");
    TestApp::Options options;
    options.contentDir = content.dir;
    FakeCloudApp run(options);
    run.database->setDocument("versions", "v", version("99", "9.9.9"));
    run.launch();
    Gate gate;
    run.firebase().checkVersion(gate.callback());
    run.app->step(3);
    EXPECT_TRUE(run.app->logged(
        "error: Build scriptable object not found in resources directory! Check build log for errors!"));
    // With no build number the gate neither passes nor offers, although 99 is published. The
    // content handle is still released, as it is after a successful check.
    EXPECT_EQ(gate.passed, 0);
    EXPECT_EQ(shownOffer(*run.app), nullptr);
    EXPECT_FALSE(run.firebase().loadBuildConfigHandle.isValid());
}

TEST(VersionDisplay, ShowsTheInstalledVersion) {
    FakeCloudApp run;
    run.launch();
    // Set before the label is created, so that the component finds this version when it fills in
    // its text.
    run.app->device().version = "1.4.2";
    // "@Text" points the component's versionText at the child object of that name, which is where
    // the result is read below.
    GameObject* label =
        Instantiate(Prefab{"Label", json::parse(R"({"name": "Version", "rect": {"anchor": "stretch"},
        "components": [{"type": "VersionDisplay", "versionText": "@Text"}],
        "children": [{"name": "Text", "rect": {"anchor": "stretch"}, "components": [{"type": "Text"}]}]})")});
    ASSERT_NE(label, nullptr);
    run.app->step(1);
    EXPECT_EQ(label->GetComponentInChildren<Text>()->text, "v1.4.2");
}

TEST(PushRegistration, OfflineNothingHappensAndAnUnusableApplicationIdIsLogged) {
    {
        TestApp::Options options;
        options.offline = true;
        FakeCloudApp run(options);
        run.launch();
        // Called by hand after the start-up, to show that being offline stops registration here
        // too.
        OneSignalManager::instance->Init();
        run.app->step(2);
        EXPECT_EQ(OneSignalManager::instance->pushClient(), nullptr);
        // Other permissions may have been requested; only the one for notifications must be
        // missing.
        for (const auto& p : run.app->device().permissionRequests)
            EXPECT_NE(p, PushClient::kNotificationPermission);
    }
    // Declared before the app, so the settings are put back only after the app has been destroyed.
    tromo::testing::ScopedBuildSettings restore;
    BuildSettings settings = BuildSettings::current();
    settings.pushAppId = "not-a-uuid";
    BuildSettings::install(settings);
    FakeCloudApp run;
    run.launch();
    EXPECT_EQ(OneSignalManager::instance->APP_ID, "not-a-uuid") << "the application id is a build setting";
    EXPECT_TRUE(run.app->logged("error: push: the application id is not a UUID; push registration is off"));
    EXPECT_EQ(OneSignalManager::instance->pushClient(), nullptr);
}
