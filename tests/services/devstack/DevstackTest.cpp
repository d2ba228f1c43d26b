/*
 * Starts the whole devstack in the test process and talks to it over real HTTP on the loopback
 * address. The fixture packs a small content folder, starts every module on a free port and opens
 * a client to it, so the tests see statuses, headers and bodies as an app would. Where a test
 * needs to set up or inspect something that has no route, it takes the module out of the devstack
 * and calls it directly. The cases cover content serving, a port already in use, malformed input
 * and tokens that stop working.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "platform/content/Sha256.h"
#include "platform/userpool/UserPoolClient.h"
#include "services/contenthost/ContentHostModule.h"
#include "services/devstack/Devstack.h"
#include "services/userpool/TokenSigner.h"
#include "services/userpool/UserPoolModule.h"
#include "tests/platform/content/TempContentPack.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

using namespace tromo;
using namespace tromo::devstack;
using tromo::testing::TempContentPack;

namespace {
// The members go in reverse order: the client first, then the devstack, and last the pack whose
// folder it serves.
struct Stack : ::testing::Test {
    TempContentPack pack;
    Devstack devstack{makeAllModules()};
    std::unique_ptr<httplib::Client> client;

    void SetUp() override {
        // The clip goes into the bundle named clips and is large enough to be cut short by a later
        // test. The second entry names no bundle, and its path is expected to answer 404.
        pack.add("Clip", "video/clip.json", std::string(100000, 'c'), {"videos"}, "clips");
        pack.add("Secret", "text/not-served.txt", "built in only");
        pack.pack();
        std::string error;
        // Port 0 asks the system for a free one, so runs side by side do not collide. A failed
        // assertion here makes the test framework skip the test body.
        ASSERT_TRUE(devstack.start({0, pack.dir / "data", pack.dir}, error)) << error;
        // Must follow the start, since the port is not known before it.
        client = std::make_unique<httplib::Client>("127.0.0.1", devstack.port());
    }
};
} // namespace

TEST_F(Stack, ListensOnAnEphemeralLoopbackPortAndWritesSettingsThatPointThere) {
    EXPECT_GT(devstack.port(), 0);
    EXPECT_NE(devstack.port(), 8640);
    // The base URL has to carry the port really bound, not the 0 that was asked for.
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
    // The hash is taken over the exact bytes of the catalogue and served with a newline after it,
    // so a client has to strip that before it compares.
    EXPECT_EQ(hash->body, platform::Sha256::of(pack.read("catalog.json")) + "\n");
    auto bundle = client->Get("/content/bundles/clips.bundle");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->body, pack.read("bundles/clips.bundle"));
    // Three requests have been made by now and one of them was for a bundle, so the catalogue and
    // its hash do not count.
    EXPECT_EQ(devstack.module<ContentHostModule>()->bundleRequests(), 1u);

    // Links in the folder that lead out of it.
    std::filesystem::create_symlink("/etc/passwd", pack.dir / "bundles" / "passwd.bundle");
    std::filesystem::create_directory_symlink("/etc", pack.dir / "bundles" / "etc");
    // The paths step out of the bundle folder with a plain and an encoded slash, name a hidden
    // file, a folder and a missing bundle, follow the two links, or ask for the asset that is in
    // no bundle. All get the same 404, so a reply does not tell a refused path from an absent one.
    for (const char* path : {"/content/text/not-served.txt", "/content/bundles/..%2Fcatalog.json",
                             "/content/bundles/../catalog.json", "/content/bundles/.hidden", "/content/",
                             "/content/bundles/missing.bundle", "/content/bundles/passwd.bundle",
                             "/content/bundles/etc"}) {
        auto reply = client->Get(path);
        // Without a reply there is no status to read, so a dropped connection fails here and names
        // its path.
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
    }
}

TEST_F(Stack, ABundleReplyCanBeCutShortForTests) {
    // The clip alone has 100000 bytes, so a limit of 1000 falls well inside the bundle.
    devstack.module<ContentHostModule>()->cutBundlesAfter(1000);
    auto cut = client->Get("/content/bundles/clips.bundle");
    // A client may report a body that ends early as an error or hand over the part it got, and
    // either outcome counts. The null check has to come first, as the body can be read only from a
    // reply.
    EXPECT_TRUE(!cut || cut->body.size() < pack.read("bundles/clips.bundle").size());
    // Zero lifts the limit again, which the full length of the next reply confirms.
    devstack.module<ContentHostModule>()->cutBundlesAfter(0);
    auto whole = client->Get("/content/bundles/clips.bundle");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->body.size(), pack.read("bundles/clips.bundle").size());
}

// Uses no fixture because it needs two devstacks at once. The first must stay alive while the
// second tries its port. Its pack is never packed, so a start does not depend on a finished
// catalogue.
TEST(DevstackPort, ATakenPortIsReportedAndNothingIsServed) {
    TempContentPack pack;
    Devstack first{makeAllModules()};
    std::string error;
    ASSERT_TRUE(first.start({0, {}, pack.dir}, error)) << error;
    Devstack second{makeAllModules()};
    EXPECT_FALSE(second.start({first.port(), {}, pack.dir}, error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

TEST_F(Stack, HostileRequestsAreRefusedAsClientErrorsWithNothingOfTheServerInTheReply) {
    // A token whose header has a member of the wrong kind, unsigned.
    const std::string badHeader = TokenSigner::base64Url(R"({"alg":1,"kid":"k"})") + "." +
                                  TokenSigner::base64Url(R"({"cognito:username":"collector-1"})") + ".c2ln";
    // An empty authorization or target means that the header is not sent at all.
    struct Case {
        const char* what;
        std::string method, path, authorization, target, body;
        int status;
    };
    // The byte FF never occurs in UTF-8, which makes both escaped paths invalid text. The same
    // broken token is used twice: in the header of the roster request it gives 401, while in the
    // body of the user pool call it counts as a bad argument and gives 400.
    const Case cases[] = {
        {"a tile id that is not UTF-8", "GET", "/tileinfo?TileId=%FF", "", "", "", 400},
        {"a project that is not UTF-8", "GET", "/docdb/v1/projects/%FF/databases/(default)/documents/Events", "",
         "", "", 400},
        {"an identity token with alg 1", "GET", "/roster?CognitoUserName=collector-1", badHeader, "", "", 401},
        {"an access token with alg 1", "POST", "/userpool/", "", "GetUser",
         nlohmann::json{{"AccessToken", badHeader}}.dump(), 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Headers headers;
        if (!c.authorization.empty())
            headers.emplace("Authorization", c.authorization);
        if (!c.target.empty())
            headers.emplace("X-Amz-Target", "AWSCognitoIdentityProviderService." + c.target);
        const auto reply = c.method == "GET" ? client->Get(c.path.c_str(), headers)
                                             : client->Post(c.path.c_str(), headers, c.body,
                                                            "application/x-amz-json-1.1");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status) << reply->body;
        // cpp-httplib can put the text of an exception that escapes a handler into this header, so
        // its absence shows that the error was handled before it got there.
        EXPECT_FALSE(reply->has_header("EXCEPTION_WHAT"));
    }
}

TEST_F(Stack, TheRosterApiRefusesTheTokensOfSignedOutAndCancelledAccounts) {
    constexpr const char* kPassword = "Court-Vision7";
    auto* pool = devstack.module<UserPoolModule>();
    // Calls the module without HTTP and keeps the status, the first part of what it returns.
    const auto protocol = [&](const char* operation, const nlohmann::json& body) {
        return pool->handle(operation, body.dump(), "application/x-amz-json-1.1").first;
    };
    ASSERT_EQ(protocol("SignUp", {{"ClientId", "tromo-dev-client"},
                                  {"Username", "tromo-gone-0001"},
                                  {"Password", kPassword},
                                  {"UserAttributes", {{{"Name", "email"}, {"Value", "gone@tesselon.example"}}}}}),
              200);
    // The code comes from the newest message the pool has delivered, so this has to follow the
    // sign-up directly.
    ASSERT_EQ(protocol("ConfirmSignUp", {{"ClientId", "tromo-dev-client"},
                                         {"Username", "tromo-gone-0001"},
                                         {"ConfirmationCode", pool->deliveredMessages().back().code}}),
              200);
    tromo::testing::LoopbackHttpClient http(devstack.context().baseUrl);
    const auto settings = devstack.settings();
    platform::UserPoolSettings poolSettings;
    poolSettings.endpoint = settings["userPoolEndpoint"];
    poolSettings.poolId = settings["userPoolId"];
    poolSettings.clientId = settings["userPoolClientId"];
    platform::UserPoolClient users(poolSettings, &http);
    // An EXPECT is used because the lambda returns a value, and the ASSERT macros work only in
    // functions that return nothing.
    const auto signIn = [&] {
        const auto result = users.signInWithSrp("gone@tesselon.example", kPassword);
        EXPECT_TRUE(result.succeeded());
        return result.value().tokens;
    };
    // Gives 0 when no reply came, which matches none of the expected statuses.
    const auto roster = [&](const std::string& idToken) {
        const auto reply = client->Get("/roster?CognitoUserName=tromo-gone-0001", {{"Authorization", idToken}});
        return reply ? reply->status : 0;
    };

    const auto first = signIn();
    // The token is shown to work first, so that the 401 after the sign-out can only come from the
    // sign-out.
    EXPECT_EQ(roster(first.IdToken), 200);
    ASSERT_TRUE(users.globalSignOut(first.AccessToken).succeeded());
    EXPECT_EQ(roster(first.IdToken), 401) << "signed out everywhere";

    // Signing out everywhere ends the tokens but not the account: a new sign-in gives a token that
    // works, and it is this one that the cancellation then has to end.
    const auto second = signIn();
    EXPECT_EQ(roster(second.IdToken), 200);
    const auto cancelled = client->Post("/CancelAccount", {{"Authorization", second.IdToken}},
                                        R"({"CognitoUserName":"tromo-gone-0001"})", "application/json");
    ASSERT_TRUE(cancelled);
    ASSERT_EQ(cancelled->status, 200);
    EXPECT_EQ(roster(second.IdToken), 401) << "the account is gone";
    EXPECT_FALSE(users.signInWithSrp("gone@tesselon.example", kPassword).succeeded());
}
