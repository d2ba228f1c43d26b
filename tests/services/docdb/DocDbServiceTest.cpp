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

// mkdtemp replaces the six X characters in the string itself, so the pattern has to be writable
// and holds the real path afterwards. On failure it returns null, and the run aborts since there
// is no folder to work in.
std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tromo-docdb-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// The engine stands before the client because the client hooks into the current engine when it is
// built, and it is destroyed after it.
struct DocDbService : ::testing::Test {
    std::filesystem::path dataDir = makeTempDir();
    Engine engine;
    LoopbackHttpClient http;
    // Servers are locals of a test or members of a derived fixture, so they are gone before this
    // body removes their folder.
    ~DocDbService() override { std::filesystem::remove_all(dataDir); }

    // Each frame is a tenth of a second of engine time, so 15 frames make 1.5 seconds.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.tick(0.1f);
    }
    // The limit of 200 frames turns an operation that never completes into a failed expectation in
    // place of a hang.
    template <class T> void runUntilDone(const Operation<T>& op) {
        for (int i = 0; i < 200 && !op.isDone(); ++i)
            frames(1);
    }
    CloudOptions options(const DevstackTestServer& server) {
        const auto settings = server.settings();
        CloudOptions o;
        o.projectId = settings.at("cloudDbProjectId");
        o.endpoint = settings.at("cloudDbEndpoint");
        // Small enough that a collection of three documents already needs a second page.
        o.pageSize = 2;
        // One second is ten frames, the measure for the frame counts in the listener test.
        o.listenIntervalSeconds = 1;
        return o;
    }
    // A failed read is reported here with the name of the collection and gives an empty snapshot,
    // so the caller can go on without touching a missing value.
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
    // The first page brings two documents and the second brings one; a client that ignored the
    // page token would stop at two.
    ASSERT_EQ(versions.documents.size(), 3u) << "two pages of two";
    EXPECT_EQ(versions.documents[0].id, "all-1.5.0") << "in id order";
    const CloudDocument& ios = *versions.find("ios-1.6.0");
    // The number is stored as text and must come back as text, not turned into an integer.
    EXPECT_EQ(*ios.get("number")->asString(), "60");
    // A field that was never set is absent, which differs from the one below that is present and
    // false. A client that filled in defaults would blur the two.
    EXPECT_FALSE(ios.contains("force"));
    EXPECT_EQ(versions.find("all-1.5.0")->get("force")->asBoolean(), false);
    EXPECT_EQ(versions.find("all-1.5.0")->get("notes")->asArray()->size(), 2u);
    EXPECT_TRUE(versions.documents[0].updateTime);

    const CloudSnapshot hidden = read(database, "Hidden");
    // Compared as points in time, so the type has to survive the trip as well as the text.
    EXPECT_EQ(hidden.find("hidden-vance")->get("until")->asTimestamp(),
              parseCloudTime("2099-12-31T00:00:00Z"));
    EXPECT_FALSE(hidden.find("hidden-brandt")->contains("until"));

    const CloudSnapshot features = read(database, "features");
    const CloudDocument* animViewer = features.find("Anim Viewer");
    ASSERT_NE(animViewer, nullptr) << "ids with spaces survive the round trip";
    EXPECT_EQ(animViewer->get("Emails")->asArray()->front().asMap()->find("address")->toText(),
              "ana.ferreira@tesselon.example");
    // An unknown collection is no error: read also expects success, and the result is simply
    // empty.
    EXPECT_TRUE(read(database, "NoSuchCollection").documents.empty());
}

// The inner block ends the first server and module before a second pair opens the same folder, so
// whatever the second one knows it has read from disk.
TEST_F(DocDbService, AListenerSeesWritesAndTheStoreKeepsThemAcrossRestarts) {
    {
        DocumentDatabaseModule module;
        DevstackTestServer server({&module}, dataDir);
        RestCloudDatabase database(options(server), &http);
        std::vector<std::size_t> sizes;
        auto listening = database.listenCollection(
            "Notifications", [&](const CloudSnapshot& s) { sizes.push_back(s.documents.size()); });
        // Enough frames for the opening snapshot, which reports the four seeded notifications
        // before anything is changed.
        frames(3);
        ASSERT_EQ(sizes, std::vector<std::size_t>{4});
        // Written straight into the module, so the listener can learn of it only by asking the
        // server again.
        module.setDocument("Notifications", "flash-sale",
                           CloudMap{{"text", CloudValue::string("Two days only.")}});
        // At 1.5 seconds this is longer than the one-second interval, which leaves time for a poll
        // and for the frame that delivers its reply.
        frames(15);
        EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 5}));
        EXPECT_TRUE(module.removeDocument("Notifications", "welcome"));
        frames(15);
        EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 5, 4}));
        // Three more seconds cover several polls, and the list of sizes must not grow.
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
    // The endpoint stays right and only the project differs, so the refusal comes from the service
    // and not from the connection.
    other.projectId = "someone-else";
    RestCloudDatabase database(other, &http);
    const auto refused = database.getCollection("versions");
    runUntilDone(refused);
    // The text joins the client's own words, the HTTP status and the status and message from the
    // error body, which shows that the client passes on the reason the service gave.
    EXPECT_EQ(refused.error().message,
              "cannot read versions: HTTP 404 NOT_FOUND: Project 'someone-else' does not exist.");

    // The endpoint ends in a slash, so the version follows it directly.
    const std::string base =
        options(server).endpoint + "v1/projects/tromo-dev/databases/(default)/documents/";
    struct Case {
        std::string url;
        long status;
    };
    // Malformed paging values are bad requests, while a path that names nothing is not found. The
    // third case is a plain success and shows that the base address is right. Escaped slashes must
    // not make a longer path resolve to the document at its start.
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
        // Goes around the database client, which would never send such values itself.
        const auto reply = http.send(request);
        runUntilDone(reply);
        // Reading the value is fine for refused requests, since the loopback client resolves its
        // operation whatever the status.
        EXPECT_EQ(reply.value().status, c.status) << c.url;
    }
}

TEST_F(DocDbService, PushRegistrationKeepsOneDevicePerInstallAndChecksTheApplication) {
    std::vector<std::string> log;
    // The sink refers to the local log, so the previous one is put back at the end of the test.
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
        // The first run starts with empty preferences and therefore has to register. The id it
        // gets is stored in them, and that is how the later clients are recognised.
        PushClient push(&http, &device, &preferences);
        ASSERT_TRUE(push.initialize(options));
        push.setLaunchURLsInApp(false);
        bool answered = false;
        push.promptForPushNotifications([&](bool accepted) { answered = accepted; });
        // Two requests follow one another here, the registration and then the answer to the
        // prompt, and each reply takes a frame to arrive.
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
        // Same device and same preferences, so the stored id is used again: the count stays at one
        // and its sessions rise to two.
        PushClient again(&http, &device, &preferences);
        ASSERT_TRUE(again.initialize(options));
        frames(3);
        EXPECT_EQ(module.deviceCount(), 1) << "a later run opens a session of the same device";
        EXPECT_EQ(module.device(again.deviceId())->sessions, 2);
    }
    {
        PushOptions foreign = options;
        foreign.appId = "00000000-0000-4000-8000-000000000000";
        // Fresh preferences hold no id, so this client must register and cannot pass as the known
        // device. With the foreign application it stays without an id.
        MemoryPreferences fresh;
        PushClient stranger(&http, &device, &fresh);
        ASSERT_TRUE(stranger.initialize(foreign));
        frames(3);
        EXPECT_TRUE(stranger.deviceId().empty());
        EXPECT_EQ(module.deviceCount(), 1);
        // The whole log line has to match, not just a part of it.
        EXPECT_NE(std::find(log.begin(), log.end(), "push: the device was not registered: HTTP 400"),
                  log.end());
    }
    {
        PushRegistrationModule forgetful;
        // A folder of its own keeps this service from finding the device stored by the first one,
        // while the client still brings the old id.
        const auto otherDir = makeTempDir();
        DevstackTestServer other({&forgetful}, otherDir);
        PushOptions moved = options;
        moved.endpoint = other.settings().at("pushEndpoint");
        PushClient returning(&http, &device, &preferences);
        ASSERT_TRUE(returning.initialize(moved));
        // More frames than for a plain session, since the client first has to learn that its id is
        // unknown and then register.
        frames(5);
        EXPECT_EQ(forgetful.deviceCount(), 1) << "a device the service does not know registers anew";
        EXPECT_EQ(preferences.getString(PushClient::kDeviceIdKey), returning.deviceId());
        // The fixture removes only its own data folder.
        std::filesystem::remove_all(otherDir);
    }
    Log::setSink(previous);
}

namespace {

// Requests of the REST forms straight to the stand-in, as an operator's tool sends them.
struct DocDbWrites : DocDbService {
    // Stands before the server, which keeps a pointer to it and so must be destroyed first.
    DocumentDatabaseModule module;
    DevstackTestServer server{{&module}, dataDir};
    // The resource name that documents carry in bodies and replies; url builds the matching
    // address from it.
    std::string root = "projects/tromo-dev/databases/(default)/documents/";

    // The final slash of root is dropped so that the path can bring its own separator: /Events/new
    // gives documents/Events/new, while :commit gives documents:commit.
    std::string url(const std::string& path) const {
        return server.settings().at("cloudDbEndpoint").get<std::string>() + "v1/" +
               root.substr(0, root.size() - 1) + path;
    }
    struct Reply {
        long status = 0;
        nlohmann::json body;
    };
    // A null body sends none, and without a token there is no Authorization header, so one helper
    // covers both anonymous and authorised requests.
    Reply send(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr,
               std::optional<std::string> token = std::nullopt) {
        HttpRequest request;
        request.method = method;
        request.url = url(path);
        if (!body.is_null())
            request.body = body.dump();
        if (token)
            request.headers.emplace_back("Authorization", "Bearer " + *token);
        const auto reply = http.send(request);
        runUntilDone(reply);
        // Parsing is told not to throw: a reply that is not JSON gives a discarded value, and the
        // test still sees the status.
        return {reply.value().status, nlohmann::json::parse(reply.value().body, nullptr, false)};
    }
    Reply write(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr) {
        return send(method, path, body, server.settings().at("cloudDbOperatorToken").get<std::string>());
    }
    // Turns plain JSON into the typed form of the REST interface, in which each value is wrapped
    // in a member that names its type. An object with $timestamp becomes a timestamp, and null
    // becomes a document without fields.
    static nlohmann::json fields(const nlohmann::json& plain) {
        const CloudValue value =
            CloudValue::fromPlainJson(plain.is_null() ? nlohmann::json::object() : plain);
        return {{"fields", value.asMap() ? encodeRestFields(*value.asMap()) : nlohmann::json::object()}};
    }
};

} // namespace

TEST_F(DocDbWrites, WritesNeedTheOperatorTokenAndLandAsTheAppReadsThem) {
    // No token gives 401 and a wrong one 403, so a caller can tell a missing sign-in from a
    // missing right. The lookup below makes sure that neither attempt left a document behind.
    const auto anonymous = send("PATCH", "/Events/new", fields({{"title", "x"}}));
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.body["error"]["status"], "UNAUTHENTICATED");
    const auto wrong = send("PATCH", "/Events/new", fields({{"title", "x"}}), "not-the-token");
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(wrong.body["error"]["status"], "PERMISSION_DENIED");
    EXPECT_FALSE(module.document("Events", "new"));

    const auto written = write("PATCH", "/Events/new",
                               fields({{"title", "Flash"},
                                       {"type", "Home Menu"},
                                       {"start", {{"$timestamp", "2030-01-01T00:00:00Z"}}}}));
    ASSERT_EQ(written.status, 200) << written.body.dump();
    EXPECT_EQ(written.body["name"], root + "Events/new");
    // The marker used in the plain form has become a typed timestamp, and the text of the time is
    // unchanged.
    EXPECT_EQ(written.body["fields"]["start"]["timestampValue"], "2030-01-01T00:00:00Z");
    EXPECT_EQ(*module.document("Events", "new")->get("title")->asString(), "Flash");

    // The mask lists title and type but the body has only title. So title is replaced, type is
    // removed, and start, which is not listed, is left alone.
    const auto merged = write("PATCH", "/Events/new?updateMask.fieldPaths=title&updateMask.fieldPaths=type",
                              fields({{"title", "Flash sale"}}));
    ASSERT_EQ(merged.status, 200);
    const auto after = *module.document("Events", "new");
    EXPECT_EQ(*after.get("title")->asString(), "Flash sale");
    EXPECT_FALSE(after.contains("type")) << "a masked field absent from the body is removed";
    EXPECT_TRUE(after.contains("start")) << "fields outside the mask stay";

    // Creating with a given id works once; the same request again is a conflict and does not
    // overwrite, unlike PATCH, which just changed an existing document.
    EXPECT_EQ(write("POST", "/Notifications?documentId=new-note", fields({{"text", "hi"}})).status, 200);
    const auto again = write("POST", "/Notifications?documentId=new-note", fields({{"text", "hi"}}));
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["error"]["status"], "ALREADY_EXISTS");
    // Without an id the service makes one up, so only the start of the name can be checked.
    const auto generated = write("POST", "/Notifications", fields({{"text", "any id"}}));
    ASSERT_EQ(generated.status, 200);
    EXPECT_TRUE(generated.body["name"].get<std::string>().starts_with(root + "Notifications/"));

    EXPECT_EQ(write("DELETE", "/Notifications/new-note").status, 200);
    EXPECT_FALSE(module.document("Notifications", "new-note"));
    // The condition asks for an existing document, which turns deleting an absent one into a 404.
    EXPECT_EQ(write("DELETE", "/Notifications/new-note?currentDocument.exists=true").status, 404);
    // This document does exist, so the refusal is due to the missing token.
    EXPECT_EQ(send("DELETE", "/Events/new").status, 401);
}

TEST_F(DocDbWrites, ACommitLandsWhole) {
    // One commit mixes an update and a delete, and the reply has one result for each write.
    const nlohmann::json good = {
        {"writes",
         {{{"update", {{"name", root + "Events/a"}, {"fields", fields({{"n", 1}})["fields"]}}}},
          {{"delete", root + "Events/spring-showdown"}}}}};
    const auto committed = write("POST", ":commit", good);
    ASSERT_EQ(committed.status, 200) << committed.body.dump();
    EXPECT_EQ(committed.body["writeResults"].size(), 2u);
    EXPECT_TRUE(module.document("Events", "a"));
    EXPECT_FALSE(module.document("Events", "spring-showdown"));

    // The first write would succeed alone. The second demands that a does not exist, but the
    // commit above created it, so the whole request fails. Putting the good write first shows that
    // it is not kept when a later one is refused.
    const nlohmann::json failing = {
        {"writes",
         {{{"update", {{"name", root + "Events/b"}, {"fields", fields({{"n", 2}})["fields"]}}}},
          {{"update", {{"name", root + "Events/a"}, {"fields", fields({{"n", 3}})["fields"]}}},
           {"currentDocument", {{"exists", false}}}}}}};
    const auto refused = write("POST", ":commit", failing);
    EXPECT_EQ(refused.status, 409);
    EXPECT_FALSE(module.document("Events", "b")) << "nothing of a refused commit lands";
    // Still 1 from the first commit, not the 3 of the refused one.
    EXPECT_EQ(*module.document("Events", "a")->get("n")->asInteger(), 1);
}

TEST_F(DocDbWrites, BatchGetAndQueriesReadWithoutTheToken) {
    const auto batch =
        send("POST", ":batchGet", {{"documents", {root + "versions/all-1.5.0", root + "versions/none"}}});
    ASSERT_EQ(batch.status, 200) << batch.body.dump();
    // A missing document does not fail the batch; it gets an entry of its own that carries just
    // the name.
    ASSERT_EQ(batch.body.size(), 2u);
    EXPECT_EQ(batch.body[0]["found"]["name"], root + "versions/all-1.5.0");
    EXPECT_EQ(batch.body[1]["missing"], root + "versions/none");

    // Asks for events of one type that start on or after the first of March 2024, latest first and
    // at most two. Both filters have to hold, and the order of the two names below depends on the
    // descending sort.
    const nlohmann::json query = {
        {"structuredQuery",
         {{"from", {{{"collectionId", "Events"}}}},
          {"where",
           {{"compositeFilter",
             {{"op", "AND"},
              {"filters",
               {{{"fieldFilter",
                  {{"field", {{"fieldPath", "type"}}},
                   {"op", "EQUAL"},
                   {"value", {{"stringValue", "Home Menu"}}}}}},
                {{"fieldFilter",
                  {{"field", {{"fieldPath", "start"}}},
                   {"op", "GREATER_THAN_OR_EQUAL"},
                   {"value", {{"timestampValue", "2024-03-01T00:00:00Z"}}}}}}}}}}}},
          {"orderBy", {{{"field", {{"fieldPath", "start"}}}, {"direction", "DESCENDING"}}}},
          {"limit", 2}}}};
    const auto found = send("POST", ":runQuery", query);
    ASSERT_EQ(found.status, 200) << found.body.dump();
    ASSERT_EQ(found.body.size(), 2u);
    EXPECT_EQ(found.body[0]["document"]["name"], root + "Events/winter-sleigh");
    EXPECT_EQ(found.body[1]["document"]["name"], root + "Events/rookie-week");

    // A copy with another filter; the order and the limit stay as they were.
    nlohmann::json none = query;
    none["structuredQuery"]["where"] = {
        {"fieldFilter",
         {{"field", {{"fieldPath", "title"}}}, {"op", "EQUAL"}, {"value", {{"stringValue", "nothing"}}}}}};
    const auto empty = send("POST", ":runQuery", none);
    // No match still gives one entry, with a read time and no document, so a client must look for
    // the document and not count entries.
    ASSERT_EQ(empty.body.size(), 1u);
    EXPECT_FALSE(empty.body[0].contains("document"));
    EXPECT_TRUE(empty.body[0].contains("readTime"));

    const auto unknown = send("GET", "/a/b/c/d");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["error"]["status"], "NOT_FOUND") << "an unknown route still answers in JSON";
    const auto unknownVerb = send("PUT", "/Events/x", fields({}));
    // The code is read from the body, so this also shows that an unsupported verb gets the JSON
    // error form.
    EXPECT_EQ(unknownVerb.body["error"]["code"], 404);
}

TEST_F(DocDbWrites, AQueryWithAMemberOfTheWrongKindIsRefusedAsAnInvalidArgument) {
    // A valid source shared by the later queries, so that each of them has just its own bad member
    // to be refused for.
    const char* const from = R"("from": [{"collectionId": "Events"}])";
    // The first string in each sum is a std::string because two character pointers cannot be
    // added. Most cases have a member of the wrong kind; the empty collection id and the limit of
    // -1 have the right kind but a value that is not allowed.
    const std::vector<std::string> queries = {
        R"({"from": [{"collectionId": "Events", "allDescendants": "yes"}]})",
        R"({"from": [{"collectionId": ""}]})",
        std::string("{") + from + R"(, "where": {"compositeFilter": {"op": 1, "filters": []}}})",
        std::string("{") + from + R"(, "where": {"compositeFilter": "AND"}})",
        std::string("{") + from +
            R"(, "where": {"fieldFilter": {"field": {"fieldPath": "type"}, "op": 3, "value": 1}}})",
        std::string("{") + from + R"(, "orderBy": [{"field": {"fieldPath": "start"}, "direction": 2}]})",
        std::string("{") + from + R"(, "limit": {"value": "3"}})",
        std::string("{") + from + R"(, "limit": -1})",
    };
    for (const std::string& q : queries) {
        // Each text parses as JSON here, so the 400 is about the meaning of the query and not its
        // syntax.
        const auto refused = send("POST", ":runQuery", {{"structuredQuery", nlohmann::json::parse(q)}});
        EXPECT_EQ(refused.status, 400) << q;
        EXPECT_EQ(refused.body["error"]["status"], "INVALID_ARGUMENT") << q;
        EXPECT_FALSE(refused.body["error"]["message"].get<std::string>().empty()) << q;
    }
    // The limit is the largest unsigned 64-bit number. Forced into a signed one it would become
    // -1, which the list above expects to be refused, so this checks that the size is handled
    // before any such conversion.
    const auto huge =
        send("POST", ":runQuery",
             {{"structuredQuery",
               nlohmann::json::parse(std::string("{") + from + R"(, "limit": 18446744073709551615})")}});
    EXPECT_EQ(huge.status, 200) << "a limit beyond any count is no limit";
    // More than one entry is needed as proof, because a query that matches nothing also answers
    // with one.
    EXPECT_GT(huge.body.size(), 1u);
}
