/*
 * Drives the REST-backed database, its in-memory fake and the app's dependency check, without a
 * network. The fixture owns an Engine that moves only when a test ticks it, and StubHttpClient
 * hands over its answers during a tick, so a test decides exactly when a read finishes or a
 * listener polls. What the code did is then judged by the recorded requests, the error texts and
 * the captured log lines. The stub hooks itself to the running engine, so it can be built only
 * while the fixture's Engine exists.
 */
#include "platform/clouddb/CloudApp.h"
#include "platform/clouddb/FakeCloudDatabase.h"
#include "platform/clouddb/RestCloudDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/platform/clouddb/StubHttpClient.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace tromo::platform;
using nlohmann::json;
using tromo::testing::StubHttpClient;

namespace {

// Ten frames make one simulated second, so frames(60) is six seconds, just longer than the
// five-second listen interval set in options().
constexpr float kFrame = 0.1f;

// Builds one document in the REST form. The id is the last segment of the resource name, which is
// where the tests expect the decoder to find it. The collection segment stays "versions" even in
// the test that listens to Hidden.
json restDoc(const std::string& id, const std::string& version) {
    return {{"name", "projects/tromo-test/databases/(default)/documents/versions/" + id},
            {"fields", {{"version", {{"stringValue", version}}}}}};
}

struct CloudDatabaseFixture : ::testing::Test {
    Engine engine;
    std::vector<std::string> log;
    // The swap happens while the fixture is being constructed. The log member is declared earlier,
    // so it already exists when the first line arrives. The sink captures this, so the destructor
    // has to put the previous one back before the fixture's members go away.
    Log::Sink previousSink =
        Log::setSink([this](LogLevel, std::string_view line) { log.emplace_back(line); });
    ~CloudDatabaseFixture() override { Log::setSink(previousSink); }

    // The stub answers in place of the endpoint, so the address matters only for the URLs the
    // tests compare. The page size shows up in those URLs too, and the interval decides how many
    // frames a listener test has to run.
    static CloudOptions options() {
        CloudOptions o;
        o.projectId = "tromo-test";
        o.endpoint = "http://127.0.0.1:9/docdb";
        o.pageSize = 2;
        o.listenIntervalSeconds = 5;
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.tick(kFrame);
    }
    // Checks before each tick, so an operation that is already done costs no frame. It gives up
    // after 100 frames, ten simulated seconds, so an operation that never finishes fails the
    // assertions that follow instead of hanging the test.
    template <class T> void runUntilDone(const Operation<T>& op) {
        for (int i = 0; i < 100 && !op.isDone(); ++i)
            frames(1);
    }
};

} // namespace

TEST_F(CloudDatabaseFixture, AReadFollowsEveryPageAndAnswersInALaterFrame) {
    // The handler tells the pages apart by the token in the URL. The first request has none and
    // gets two documents with a token, and the second gets one document and no token, which ends
    // the read with 2 + 1 = 3 documents.
    StubHttpClient http([](const HttpRequest& request) {
        if (request.url.find("pageToken=") == std::string::npos)
            return StubHttpClient::ok(json{
                {"documents", {restDoc("a", "1.0"), restDoc("b", "1.1")}},
                {"nextPageToken",
                 "next/page+1"}}.dump());
        return StubHttpClient::ok(json{{"documents", {restDoc("c", "1.2")}}}.dump());
    });
    RestCloudDatabase database(options(), &http);
    const auto read = database.getCollection("versions");
    EXPECT_FALSE(read.isDone()) << "never answered within the call";
    runUntilDone(read);
    ASSERT_TRUE(read.succeeded()) << read.error().describe();
    ASSERT_EQ(read.value().documents.size(), 3u);
    EXPECT_EQ(read.value().collection, "versions");
    EXPECT_EQ(read.value().documents[2].id, "c");
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[0].method, "GET");
    EXPECT_EQ(
        http.requests[0].url,
        "http://127.0.0.1:9/docdb/v1/projects/tromo-test/databases/(default)/documents/versions?pageSize=2");
    // The token holds a slash and a plus on purpose. Servers commonly read a raw plus in a query
    // as a space, so an unencoded token would not arrive as it was issued.
    EXPECT_EQ(http.requests[1].url, http.requests[0].url + "&pageToken=next%2Fpage%2B1")
        << "tokens are encoded";
}

TEST_F(CloudDatabaseFixture, AFailedReadSaysWhy) {
    struct Case {
        const char* name;
        HttpResponse reply;
        const char* expected;
    };
    // Each case gives the same reply to every request and expects the whole error text. The HTTP
    // code is reported even when the body is no usable JSON, while status and message are added
    // only when they are text: the numeric status 5 is dropped. In the endless case every page
    // repeats one token, so the read has to notice this by itself. The last body opens 5000
    // arrays, far beyond the limit of 128 levels.
    const Case cases[] = {
        {"service error",
         StubHttpClient::status(
             403,
             R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})"),
         "cannot read versions: HTTP 403 PERMISSION_DENIED: Missing or insufficient permissions."},
        {"html page", StubHttpClient::status(502, "<html><body>Bad gateway</body></html>"),
         "cannot read versions: HTTP 502"},
        {"no answer", StubHttpClient::unreachable(),
         "cannot read versions: cannot reach the database: could not connect"},
        {"not json", StubHttpClient::ok("<html></html>"),
         "cannot read versions: the reply is not a JSON object"},
        {"documents not a list", StubHttpClient::ok(R"({"documents": 5})"),
         "cannot read versions: the reply's documents are not a list"},
        {"endless pages", StubHttpClient::ok(R"({"nextPageToken": "same"})"),
         "cannot read versions: the reply's pages do not end"},
        {"error members of the wrong kind", StubHttpClient::status(404, R"({"error":{"code":404,"status":5}})"),
         "cannot read versions: HTTP 404"},
        {"nested too deep", StubHttpClient::ok(std::string(5000, '[')),
         "cannot read versions: the reply nests deeper than 128 levels"},
    };
    for (const auto& c : cases) {
        // The stub and the database are built anew for each case, so no reply or paging state
        // carries over. The handler refers to the loop's current case, which outlives both.
        StubHttpClient http([&](const HttpRequest&) { return c.reply; });
        RestCloudDatabase database(options(), &http);
        const auto read = database.getCollection("versions");
        runUntilDone(read);
        EXPECT_TRUE(read.failed()) << c.name;
        EXPECT_EQ(read.error().message, c.expected) << c.name;
    }

    StubHttpClient http([](const HttpRequest&) { return StubHttpClient::ok("{}"); });
    RestCloudDatabase database(options(), &http);
    // These ids hold a slash, nothing at all, a parent-folder segment and a name wrapped in double
    // underscores. The refusal comes through the operation like any other failure, so a caller
    // needs only one error path.
    for (const char* id : {"versions/secret", "", "..", "__reserved__"}) {
        const auto read = database.getCollection(id);
        runUntilDone(read);
        EXPECT_TRUE(read.failed()) << id;
        EXPECT_NE(read.error().message.find("not a collection id"), std::string::npos) << id;
    }
    EXPECT_TRUE(http.requests.empty()) << "a name that could reach another path is never sent";

    const auto empty = database.getCollection("Hidden");
    runUntilDone(empty);
    ASSERT_TRUE(empty.succeeded());
    EXPECT_TRUE(empty.value().documents.empty()) << "an empty collection answers {}";

    // Without an HTTP client the read still does not fail inside the call. The error arrives in a
    // later frame, so callers see the same timing whether or not a client is there.
    RestCloudDatabase unconnected(options());
    const auto noClient = unconnected.getCollection("versions");
    EXPECT_FALSE(noClient.isDone());
    runUntilDone(noClient);
    EXPECT_EQ(noClient.error().message, "cannot read versions: no HTTP client to reach the database");
}

TEST_F(CloudDatabaseFixture, AListenerGetsTheFirstSnapshotAtOnceThenOnlyRealChangesUntilDropped) {
    // The handler captures this map and the failing flag by reference, so changing them between
    // frames changes what the host answers next. The map is sorted by id, which fixes the order of
    // the versions compared below.
    std::map<std::string, std::string> published{{"a", "1.0"}};
    bool failing = false;
    StubHttpClient http([&](const HttpRequest&) {
        if (failing)
            return StubHttpClient::unreachable();
        json docs = json::array();
        for (auto& [id, version] : published)
            docs.push_back(restDoc(id, version));
        return StubHttpClient::ok(json{{"documents", docs}}.dump());
    });
    RestCloudDatabase database(options(), &http);
    std::vector<std::vector<std::string>> seen;
    std::vector<std::string> errors;
    // The returned handle keeps the listener alive. It has to be held for the whole test, and
    // resetting it further down is what ends the polling.
    auto listening = database.listenCollection(
        "versions",
        [&](const CloudSnapshot& snapshot) {
            std::vector<std::string> versions;
            for (auto& d : snapshot.documents)
                versions.push_back(*d.get("version")->asString());
            seen.push_back(versions);
        },
        [&](const std::string& error) { errors.push_back(error); });
    EXPECT_EQ(http.requests.size(), 1u) << "the first read starts at once";
    frames(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::vector<std::string>{"1.0"});

    frames(60); // six seconds: one more read, nothing new
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(seen.size(), 1u);

    // The six seconds that follow outlast the five-second interval, so at least one poll sees the
    // new document. The snapshot carries the whole collection again, not just the addition, hence
    // both versions.
    published["b"] = "1.1";
    frames(60);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::vector<std::string>{"1.0", "1.1"}));

    failing = true;
    frames(60);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "listening to versions: cannot reach the database: could not connect");
    failing = false;
    // The host recovers and loses a document in the same step. The third snapshot therefore shows
    // two things: a removal counts as a change, and the failed poll did not end the listener.
    published.erase("a");
    frames(60);
    ASSERT_EQ(seen.size(), 3u) << "listening goes on after a failed read";
    EXPECT_EQ(seen[2], std::vector<std::string>{"1.1"});

    const auto requests = http.requests.size();
    listening.reset();
    EXPECT_EQ(database.listenerCount(), 0u);
    // Twelve seconds would hold two more polls if the listener were still active, so an unchanged
    // request count is a real result and not just too short a wait.
    frames(120);
    EXPECT_EQ(http.requests.size(), requests) << "a dropped listener stops polling";
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(CloudDatabaseFixture, ADatabaseThatIsDownIsLoggedOnceWhenItGoesAndOnceWhenItComesBack) {
    bool down = false;
    int attempt = 0;
    StubHttpClient http([&](const HttpRequest&) {
        ++attempt;
        if (!down)
            return StubHttpClient::ok(json{{"documents", {restDoc("a", "1.0")}}}.dump());
        // The reason reads differently from one poll to the next, as a real client's does.
        auto reply = StubHttpClient::unreachable();
        reply.error = "could not connect after " + std::to_string(attempt) + " ms";
        return reply;
    });
    RestCloudDatabase database(options(), &http);
    // No error callback is passed here, so the log is the only place where this outage can show.
    auto listening = database.listenCollection("Hidden", [](const CloudSnapshot&) {});
    frames(1);
    // The first answer is in by now. Clearing the log here makes the four lines counted at the end
    // belong to the two outages alone.
    log.clear();
    for (int outage = 0; outage < 2; ++outage) {
        down = true;
        const auto before = http.requests.size();
        frames(600); // a minute of polls every five seconds
        // Sixty seconds at one poll per five seconds gives about twelve requests. Asking for ten
        // leaves room for the frames each answer takes, and still proves that many failed polls
        // produced a single line.
        EXPECT_GE(http.requests.size() - before, 10u);
        down = false;
        // Six seconds include at least one successful poll, so the recovery is logged before the
        // next outage begins. With a shorter wait the two outages could run into one.
        frames(60);
    }
    const std::string wentDown =
        "cloud database: listening to Hidden: cannot reach the database: could not connect";
    const std::string cameBack = "cloud database: listening to Hidden: the database answers again";
    ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
    for (int outage = 0; outage < 2; ++outage) {
        // Lines alternate between down and back: outage 1 has its pair at indexes 2 and 3. Only
        // the start of the down line is compared, because the stub ends each reason with a
        // different number of milliseconds.
        EXPECT_TRUE(log[2 * outage].starts_with(wentDown)) << log[2 * outage];
        EXPECT_EQ(log[2 * outage + 1], cameBack);
    }
}

TEST_F(CloudDatabaseFixture, TheFakeAnswersLikeTheRealOne) {
    FakeCloudDatabase fake;
    // The later id is written first, so finding "a" at the front shows that the order comes from
    // the ids and not from the writes.
    fake.setDocument("Events", "b", json{{"title", "Later"}});
    fake.setDocument("Events", "a",
                     json{{"title", "First"}, {"start", {{"$timestamp", "2024-01-01T00:00:00Z"}}}});
    const auto read = fake.getCollection("Events");
    // The fake also answers through the engine's frames. Code tested against it therefore cannot
    // come to rely on a result being there within the call.
    EXPECT_FALSE(read.isDone());
    frames(1);
    ASSERT_TRUE(read.succeeded());
    ASSERT_EQ(read.value().documents.size(), 2u);
    EXPECT_EQ(read.value().documents[0].id, "a") << "documents come in id order";
    EXPECT_TRUE(read.value().documents[0].get("start")->asTimestamp());

    int snapshots = 0;
    std::string lastError;
    auto listening = fake.listenCollection(
        "Events", [&](const CloudSnapshot&) { ++snapshots; }, [&](const std::string& e) { lastError = e; });
    frames(3);
    EXPECT_EQ(snapshots, 1);
    fake.setDocument("Events", "a",
                     json{{"title", "First"}, {"start", {{"$timestamp", "2024-01-01T00:00:00Z"}}}});
    frames(2);
    EXPECT_EQ(snapshots, 1) << "writing the same data is no change";
    fake.removeDocument("Events", "b");
    frames(1);
    EXPECT_EQ(snapshots, 2);
    // A failure text takes the fake offline for listeners and single reads alike. Each adds its
    // own prefix to the same reason, as the REST database does.
    fake.failure = "offline";
    frames(2);
    EXPECT_EQ(lastError, "listening to Events: offline");
    const auto failed = fake.getCollection("Events");
    frames(1);
    EXPECT_EQ(failed.error().message, "cannot read Events: offline");
    // Only the reason changes while the outage goes on. The listener must stay silent, so
    // lastError still holds the first text.
    fake.failure = "still offline";
    frames(2);
    EXPECT_EQ(lastError, "listening to Events: offline") << "one outage, told once";
}

TEST_F(CloudDatabaseFixture, TheDependencyCheckReportsFromAWorkerThreadOnTheOptionsItWasGiven) {
    struct Case {
        const char* project;
        const char* endpoint;
        DependencyStatus expected;
    };
    // Only the project id and the endpoint differ, as the stub answers all cases alike. The
    // refused ones are an empty id, an id with capitals and a space, a scheme other than http or
    // https, and a URL without a host.
    const Case cases[] = {
        {"tromo-dev", "http://127.0.0.1:8640/docdb/", DependencyStatus::Available},
        {"tromo-dev", "https://db.tesselon.example/", DependencyStatus::Available},
        {"", "http://127.0.0.1:8640/docdb/", DependencyStatus::UnavailableInvalid},
        {"Tromo Dev", "http://127.0.0.1:8640/docdb/", DependencyStatus::UnavailableInvalid},
        {"tromo-dev", "ftp://127.0.0.1/", DependencyStatus::UnavailableInvalid},
        {"tromo-dev", "http:///docdb", DependencyStatus::UnavailableInvalid},
    };
    StubHttpClient http([](const HttpRequest&) { return StubHttpClient::ok("{}"); });
    for (const auto& c : cases) {
        CloudOptions o = options();
        o.projectId = c.project;
        o.endpoint = c.endpoint;
        // The handle keeps this app installed as the default for one round of the loop. When it is
        // destroyed the previous default returns, so each case starts from the same state.
        auto installed = CloudApp::installDefault(CloudApp::create(o, &http));
        std::atomic<bool> done{false};
        // Starts at a status that no case expects, so a callback that never ran cannot pass. The
        // flag and the status are atomic because a worker thread writes them. The plain thread id
        // is read only after the join, which orders the two accesses.
        std::atomic<DependencyStatus> status{DependencyStatus::UnavailableMissing};
        std::thread::id reporter;
        {
            // The callback writes to locals by reference. The inner block destroys the handle, and
            // so waits for the worker, before those locals are read.
            auto check = CloudApp::checkDependenciesAsync([&](DependencyStatus s) {
                reporter = std::this_thread::get_id();
                status = s;
                done = true;
            });
        } // joined here
        EXPECT_TRUE(done);
        EXPECT_NE(reporter, std::this_thread::get_id());
        EXPECT_EQ(status.load(), c.expected) << c.project << " " << c.endpoint;
    }

    // No installed app, or an app with no way to send requests, is missing.
    auto check = [](DependencyStatus& out) {
        // The caller has to join the returned handle before reading out, since the worker writes
        // through that reference.
        return CloudApp::checkDependenciesAsync([&out](DependencyStatus s) { out = s; });
    };
    // Starts as Available, the opposite of what is expected, so the check passes only if the
    // callback really wrote a result.
    DependencyStatus none = DependencyStatus::Available;
    check(none).join();
    EXPECT_EQ(none, DependencyStatus::UnavailableMissing);
    auto installed = CloudApp::installDefault(CloudApp::create(options()));
    DependencyStatus noHttp = DependencyStatus::Available;
    check(noHttp).join();
    EXPECT_EQ(noHttp, DependencyStatus::UnavailableMissing);
    // An app without an HTTP client still offers a database. Only the dependency check reports
    // that it cannot send anything.
    EXPECT_NE(CloudDatabase::defaultInstance(), nullptr);
    installed.reset();
    EXPECT_EQ(CloudDatabase::defaultInstance(), nullptr) << "the previous default comes back";
}
