#include <gtest/gtest.h>

#include <httplib.h>

#include "platform/content/Sha256.h"
#include "services/contenthost/ContentHostModule.h"
#include "services/devstack/Devstack.h"
#include "tests/platform/content/TempContentPack.h"

using namespace tromo;
using namespace tromo::devstack;
using tromo::testing::TempContentPack;

namespace {
struct Stack : ::testing::Test {
    TempContentPack pack;
    Devstack devstack{makeAllModules()};
    std::unique_ptr<httplib::Client> client;

    void SetUp() override {
        pack.add("Clip", "video/clip.json", std::string(100000, 'c'), {"videos"}, "clips");
        pack.add("Secret", "text/not-served.txt", "built in only");
        pack.pack();
        std::string error;
        ASSERT_TRUE(devstack.start({0, pack.dir / "data", pack.dir}, error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", devstack.port());
    }
};
} // namespace

TEST_F(Stack, ListensOnAnEphemeralLoopbackPortAndWritesSettingsThatPointThere) {
    EXPECT_GT(devstack.port(), 0);
    EXPECT_NE(devstack.port(), 8640);
    EXPECT_EQ(devstack.context().baseUrl, "http://127.0.0.1:" + std::to_string(devstack.port()));
    std::string error;
    ASSERT_TRUE(devstack.writeSettings(pack.dir / "settings.json", error)) << error;
    const auto settings = nlohmann::json::parse(pack.read("settings.json"));
    EXPECT_EQ(settings["contentHost"], devstack.context().baseUrl + "/content/");
    EXPECT_TRUE(std::filesystem::is_directory(pack.dir / "data"));
}

TEST_F(Stack, TheContentHostServesTheCatalogueItsHashAndTheBundlesAndNothingElse) {
    auto catalogue = client->Get("/content/catalog.json");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->status, 200);
    EXPECT_EQ(catalogue->body, pack.read("catalog.json"));
    auto hash = client->Get("/content/catalog.hash");
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->body, platform::Sha256::of(pack.read("catalog.json")) + "\n");
    auto bundle = client->Get("/content/bundles/clips.bundle");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->body, pack.read("bundles/clips.bundle"));
    EXPECT_EQ(devstack.module<ContentHostModule>()->bundleRequests(), 1u);

    for (const char* path : {"/content/text/not-served.txt", "/content/bundles/..%2Fcatalog.json",
                             "/content/bundles/../catalog.json", "/content/bundles/.hidden", "/content/",
                             "/content/bundles/missing.bundle"}) {
        auto reply = client->Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
    }
}

TEST_F(Stack, ABundleReplyCanBeCutShortForTests) {
    devstack.module<ContentHostModule>()->cutBundlesAfter(1000);
    auto cut = client->Get("/content/bundles/clips.bundle");
    EXPECT_TRUE(!cut || cut->body.size() < pack.read("bundles/clips.bundle").size());
    devstack.module<ContentHostModule>()->cutBundlesAfter(0);
    auto whole = client->Get("/content/bundles/clips.bundle");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->body.size(), pack.read("bundles/clips.bundle").size());
}

TEST(DevstackPort, ATakenPortIsReportedAndNothingIsServed) {
    TempContentPack pack;
    Devstack first{makeAllModules()};
    std::string error;
    ASSERT_TRUE(first.start({0, {}, pack.dir}, error)) << error;
    Devstack second{makeAllModules()};
    EXPECT_FALSE(second.start({first.port(), {}, pack.dir}, error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}
