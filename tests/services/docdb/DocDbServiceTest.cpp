#include "platform/clouddb/RestCloudDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/push/PushClient.h"
#include "platform/store/MemoryPreferences.h"
#include "services/docdb/DocumentDatabaseModule.h"
#include "services/docdb/PushRegistrationModule.h"
#include "tests/services/docdb/DevstackTestServer.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using tromo::devstack::DocumentDatabaseModule;
using tromo::devstack::PushRegistrationModule;
using tromo::testing::DevstackTestServer;
using tromo::testing::LoopbackHttpClient;

namespace {

std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tromo-docdb-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

struct DocDbService : ::testing::Test {
    std::filesystem::path dataDir = makeTempDir();
    Engine engine;
    LoopbackHttpClient http;
    ~DocDbService() override { std::filesystem::remove_all(dataDir); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.tick(0.1f);
    }
    template <class T> void runUntilDone(const Operation<T>& op) {
        for (int i = 0; i < 200 && !op.isDone(); ++i)
            frames(1);
    }
    CloudOptions options(const DevstackTestServer& server) {
        const auto settings = server.settings();
        CloudOptions o;
        o.projectId = settings.at("cloudDbProjectId");
        o.endpoint = settings.at("cloudDbEndpoint");
        o.pageSize = 2;
        o.listenIntervalSeconds = 1;
        return o;
    }
    CloudSnapshot read(CloudDatabase& database, const std::string& collection) {
        const auto op = database.getCollection(collection);
        runUntilDone(op);
        EXPECT_TRUE(op.succeeded()) << collection << ": " << op.error().describe();
        return op.succeeded() ? op.value() : CloudSnapshot{};
    }
};

} // namespace

TEST_F(DocDbService, EverySeededCollectionIsServedPageByPageAsTypedDocuments) {
    DocumentDatabaseModule module;
    DevstackTestServer server({&module}, dataDir);
    ASSERT_TRUE(server.isRunning());
    RestCloudDatabase database(options(server), &http);

    for (const char* collection :
         {"Hidden", "versus", "DUO", "Events", "Notifications", "versions", "features"})
        EXPECT_FALSE(read(database, collection).documents.empty()) << collection;

    const CloudSnapshot versions = read(database, "versions");
    ASSERT_EQ(versions.documents.size(), 3u) << "two pages of two";
    EXPECT_EQ(versions.documents[0].id, "all-1.5.0") << "in id order";
    const CloudDocument& ios = *versions.find("ios-1.6.0");
    EXPECT_EQ(*ios.get("number")->asString(), "60");
    EXPECT_FALSE(ios.contains("force"));
    EXPECT_EQ(versions.find("all-1.5.0")->get("force")->asBoolean(), false);
    EXPECT_EQ(versions.find("all-1.5.0")->get("notes")->asArray()->size(), 2u);
    EXPECT_TRUE(versions.documents[0].updateTime);

    const CloudSnapshot hidden = read(database, "Hidden");
    EXPECT_EQ(hidden.find("hidden-vance")->get("until")->asTimestamp(),
              parseCloudTime("2099-12-31T00:00:00Z"));
    EXPECT_FALSE(hidden.find("hidden-brandt")->contains("until"));

    const CloudSnapshot features = read(database, "features");
    const CloudDocument* animViewer = features.find("Anim Viewer");
    ASSERT_NE(animViewer, nullptr) << "ids with spaces survive the round trip";
    EXPECT_EQ(animViewer->get("Emails")->asArray()->front().asMap()->find("address")->toText(),
              "ana.ferreira@tesselon.example");
    EXPECT_TRUE(read(database, "NoSuchCollection").documents.empty());
}

TEST_F(DocDbService, AListenerSeesWritesAndTheStoreKeepsThemAcrossRestarts) {
    {
        DocumentDatabaseModule module;
        DevstackTestServer server({&module}, dataDir);
        RestCloudDatabase database(options(server), &http);
        std::vector<std::size_t> sizes;
        auto listening = database.listenCollection(
            "Notifications", [&](const CloudSnapshot& s) { sizes.push_back(s.documents.size()); });
        frames(3);
        ASSERT_EQ(sizes, std::vector<std::size_t>{4});
        module.setDocument("Notifications", "flash-sale",
                           CloudMap{{"text", CloudValue::string("Two days only.")}});
        frames(15);
        EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 5}));
        EXPECT_TRUE(module.removeDocument("Notifications", "welcome"));
        frames(15);
        EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 5, 4}));
        frames(30);
        EXPECT_EQ(sizes.size(), 3u) << "polls that find nothing new deliver nothing";
    }
    DocumentDatabaseModule module;
    DevstackTestServer server({&module}, dataDir);
    RestCloudDatabase database(options(server), &http);
    const CloudSnapshot again = read(database, "Notifications");
    EXPECT_NE(again.find("flash-sale"), nullptr);
    EXPECT_EQ(again.find("welcome"), nullptr) << "a seeded collection is seeded once";
}

TEST_F(DocDbService, OtherProjectsBrokenTokensAndUnknownDocumentsAreRefused) {
    DocumentDatabaseModule module;
    DevstackTestServer server({&module}, dataDir);
    CloudOptions other = options(server);
    other.projectId = "someone-else";
    RestCloudDatabase database(other, &http);
    const auto refused = database.getCollection("versions");
    runUntilDone(refused);
    EXPECT_EQ(refused.error().message,
              "cannot read versions: HTTP 404 NOT_FOUND: Project 'someone-else' does not exist.");

    const std::string base =
        options(server).endpoint + "v1/projects/tromo-dev/databases/(default)/documents/";
    struct Case {
        std::string url;
        long status;
    };
    const Case cases[] = {
        {base + "versions?pageToken=zz", 400},
        {base + "versions?pageSize=-1", 400},
        {base + "versions/all-1.5.0", 200},
        {base + "versions/none", 404},
        {base + "versions%2Fall-1.5.0%2Fmore", 404},
        {options(server).endpoint + "v1/projects/tromo-dev/databases/other/documents/versions", 404},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = c.url;
        const auto reply = http.send(request);
        runUntilDone(reply);
        EXPECT_EQ(reply.value().status, c.status) << c.url;
    }
}

TEST_F(DocDbService, PushRegistrationKeepsOneDevicePerInstallAndChecksTheApplication) {
    std::vector<std::string> log;
    auto previous = Log::setSink([&](LogLevel, std::string_view line) { log.emplace_back(line); });
    PushRegistrationModule module;
    DevstackTestServer server({&module}, dataDir);
    const auto settings = server.settings();
    PushOptions options;
    options.appId = settings.at("pushAppId");
    options.endpoint = settings.at("pushEndpoint");
    HeadlessDevice device;
    device.version = "1.4.2";
    MemoryPreferences preferences;

    {
        PushClient push(&http, &device, &preferences);
        ASSERT_TRUE(push.initialize(options));
        push.setLaunchURLsInApp(false);
        bool answered = false;
        push.promptForPushNotifications([&](bool accepted) { answered = accepted; });
        frames(4);
        EXPECT_TRUE(answered);
        EXPECT_EQ(device.permissionRequests,
                  std::vector<std::string>{"android.permission.POST_NOTIFICATIONS"});
        ASSERT_FALSE(push.deviceId().empty());
        EXPECT_EQ(preferences.getString(PushClient::kDeviceIdKey), push.deviceId());
        const auto stored = module.device(push.deviceId());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->deviceType, 1);
        EXPECT_EQ(stored->gameVersion, "1.4.2");
        EXPECT_EQ(stored->notificationTypes, 1) << "the answer reached the service after the registration";
        EXPECT_EQ(push.completedRequests(), 2);
    }
    {
        PushClient again(&http, &device, &preferences);
        ASSERT_TRUE(again.initialize(options));
        frames(3);
        EXPECT_EQ(module.deviceCount(), 1) << "a later run opens a session of the same device";
        EXPECT_EQ(module.device(again.deviceId())->sessions, 2);
    }
    {
        PushOptions foreign = options;
        foreign.appId = "00000000-0000-4000-8000-000000000000";
        MemoryPreferences fresh;
        PushClient stranger(&http, &device, &fresh);
        ASSERT_TRUE(stranger.initialize(foreign));
        frames(3);
        EXPECT_TRUE(stranger.deviceId().empty());
        EXPECT_EQ(module.deviceCount(), 1);
        EXPECT_NE(std::find(log.begin(), log.end(), "push: the device was not registered: HTTP 400"),
                  log.end());
    }
    {
        PushRegistrationModule forgetful;
        const auto otherDir = makeTempDir();
        DevstackTestServer other({&forgetful}, otherDir);
        PushOptions moved = options;
        moved.endpoint = other.settings().at("pushEndpoint");
        PushClient returning(&http, &device, &preferences);
        ASSERT_TRUE(returning.initialize(moved));
        frames(5);
        EXPECT_EQ(forgetful.deviceCount(), 1) << "a device the service does not know registers anew";
        EXPECT_EQ(preferences.getString(PushClient::kDeviceIdKey), returning.deviceId());
        std::filesystem::remove_all(otherDir);
    }
    Log::setSink(previous);
}
