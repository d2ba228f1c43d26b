/*
 * Runs the app against a content host over real loopback HTTP and checks the download popup from
 * question to completion. The DownloadFlow fixture points the build settings at a running devstack
 * and brings the app to "Login"; its tests then start a check, tap the popup and compare three
 * things: the finished counter, the content on the device and the host's count of bundle requests.
 * The stalled-line test works alone, with a small server of its own that stops in the middle of a
 * reply. In both set-ups the host's address has to be installed before the app launches.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/content/Sha256.h"
#include "services/contenthost/ContentHostModule.h"
#include "services/devstack/Devstack.h"
#include "tests/assets/AssetsFixture.h"

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

// The devstack's content host on an ephemeral loopback port, serving a content pack with two large
// remote bundles, and the app over the same pack talking real HTTP to it, past its first start-up.
struct DownloadFlow : ::testing::Test {
    // Members are destroyed in reverse order, so the pack's folder outlives the devstack that
    // serves from it.
    BigContent content;
    ScopedBuildSettings restore;
    devstack::Devstack devstack{devstack::makeAllModules()};
    devstack::ContentHostModule* host = nullptr;
    std::unique_ptr<TestApp> app;
    // A count rather than a flag, so that a callback fired twice for one request shows up as 2.
    int finished = 0;
    std::function<void()> onFinish = [this] { ++finished; };

    void SetUp() override {
        std::string error;
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use host and
        // app without checking them.
        ASSERT_TRUE(devstack.start({0, content.pack.dir / "devstack-data", content.pack.dir}, error))
            << error;
        host = devstack.module<devstack::ContentHostModule>();
        ASSERT_NE(host, nullptr);
        BuildSettings settings = BuildSettings::current();
        // The port is picked when the devstack starts, so the address can be read only after
        // start() has succeeded.
        settings.contentHost = devstack.settings()["contentHost"];
        BuildSettings::install(settings);
        TestApp::Options options;
        options.contentDir = content.pack.dir;
        options.assumeYes = false;
        options.realHttp = true;
        app = appOnLogin(options);
        // This 1 is the baseline for the later counts: still 1 means nothing more was fetched, 3
        // means both large bundles were.
        ASSERT_EQ(host->bundleRequests(), 1u) << "the first start-up fetched the common content";
    }
    // Left to the destructor, the app would go after onFinish and finished, which are declared
    // below it; resetting it here means no callback can reach them once they are gone.
    void TearDown() override { app.reset(); }

    bool popupShowing() const { return app->object(kPopup) != nullptr; }
    bool confirmOnly() const { return app->object(kPopupConfirm) && !app->object(kPopupCancel); }
    std::string message() const { return app->textAt(kPopupMessage); }
    std::vector<std::string> cacheFiles() const {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::recursive_directory_iterator(app->dataDir() / "ContentCache"))
            if (f.is_regular_file()) names.push_back(f.path().filename().string());
        return names;
    }
    // Starts the check and returns once the question is on screen, so a test can tap a button
    // straight away.
    void ask(std::vector<std::string> keys) {
        assets().startCheckAndDownloadAssets(std::move(keys), onFinish);
        ASSERT_TRUE(app->runUntil([&] { return popupShowing(); }, 5));
    }
};

// A content host on a loopback port that serves the catalogue of a content folder but, for every bundle,
// sends the reply's head and 16 bytes and then nothing more, holding the connection open: a line that
// went dead mid-download.
struct StallingContentHost {
    std::filesystem::path folder;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because the server's threads count up while the test thread reads.
    std::atomic<int> bundleRequests{0};
    std::mutex mutex;
    std::condition_variable released;
    bool closing = false;

    explicit StallingContentHost(std::filesystem::path contentFolder) : folder(std::move(contentFolder)) {
        server.Get("/content/catalog.hash", [this](const httplib::Request&, httplib::Response& res) {
            // Hashed anew for each request from the same file the next route serves, so the two
            // agree while the folder stays unchanged.
            res.set_content(Sha256::ofFile(folder / "catalog.json").value_or("") + "\n", "text/plain");
        });
        server.Get("/content/catalog.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(TempContentPack::readFile(folder / "catalog.json"), "application/json");
        });
        auto stall = [this](const httplib::Request& req, httplib::Response& res) {
            ++bundleRequests;
            std::error_code ec;
            // The error_code overload does not throw for an unknown bundle; such a request is
            // announced as 100000 bytes. Either way the announced length must exceed the 16 bytes
            // sent, or the client would take the reply as complete.
            const auto size = std::filesystem::file_size(folder / "bundles" / req.matches[1].str(), ec);
            res.set_content_provider(ec ? 100000 : size, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // httplib calls the provider again with a growing offset
                                         // until the announced length is reached: the call at
                                         // offset 0 sends 16 bytes, the next comes at offset 16
                                         // and blocks below. The length is passed explicitly
                                         // because the literal contains NUL bytes.
                                         if (offset == 0) return sink.write("TROMOBDL\0\0\0\0\0\0\0\0", 16);
                                         std::unique_lock lock(mutex);
                                         released.wait(lock, [this] { return closing; });
                                         // Returning false abandons the transfer, so the rest of
                                         // the announced length is not sent on closing either.
                                         return false;
                                     });
        };
        server.Get(R"(/content/bundles/([^/]+))", stall);
        // Binding before the thread starts makes the port known at once, so url() is valid as soon
        // as the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The blocked providers have to be released before the join: the listening thread ends only
    // after httplib's workers have finished, and a worker still waiting on the condition would
    // hold it for good.
    ~StallingContentHost() {
        {
            // Changing the flag under the mutex keeps a provider from testing it, missing the
            // notification and then sleeping on.
            std::lock_guard lock(mutex);
            closing = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/content/"; }
};

} // namespace

TEST(StalledDownload, AFirstLaunchWhoseDownloadStopsMidWayShowsTheConnectionErrorWithinSeconds) {
    BigContent content; // the intro clip in a remote bundle, so the first launch has something to fetch
    // Declared before the app, so the app and its open connection are gone before the server shuts
    // down.
    StallingContentHost host(content.pack.dir);
    ScopedBuildSettings restore;
    BuildSettings settings = BuildSettings::current();
    settings.contentHost = host.url();
    BuildSettings::install(settings);
    TestApp::Options options;
    options.contentDir = content.pack.dir;
    options.assumeYes = false;
    options.realHttp = true;
    // Launched by hand here, since appOnLogin waits for "Login", a scene this start-up does not
    // reach.
    options.launch = false;
    TestApp app(options);
    app.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    app.host().launch();
    // The first launch asks about the common content.
    ASSERT_TRUE(app.runUntil([&] { return app.object(kPopupConfirm) != nullptr; }, 30));
    ASSERT_TRUE(app.click(kPopupConfirm));
    // Waits until the host has seen the bundle request, so that the 15-second bound below measures
    // the stall and not the steps before it.
    ASSERT_TRUE(app.runUntil([&] { return host.bundleRequests > 0; }, 5));

    // While a transfer hangs, each frame waits for the network, so app time runs about as fast as real
    // time: the bound is some seconds, where the transfer's own time-out is a minute.
    ASSERT_TRUE(app.runUntil([&] { return app.textAt(kPopupTitle) == "CONNECTION ERRORS!"; }, 15))
        << "the stalled download is still waited for";
    EXPECT_TRUE(app.textAt(kPopupMessage)
                    .starts_with("Could not connect to server.\nPlease check your connection and try again."))
        << app.textAt(kPopupMessage);
    EXPECT_TRUE(app.object(kPopupConfirm) && !app.object(kPopupCancel)) << "only the retry button";
    EXPECT_TRUE(app.logged("content: bundle intro rejected")) << "the log says which bundle and why";
    EXPECT_NE(app.activeSceneName(), "Login") << "the start-up waits for the retry";
    for (const auto& f : std::filesystem::recursive_directory_iterator(app.dataDir() / "ContentCache"))
        EXPECT_FALSE(f.path().filename().string().ends_with(".part")) << f.path();
}

TEST_F(DownloadFlow, ConfirmDownloadsWithProgressAndTheContentLoads) {
    // Slowed down so that the transfer spans many frames; at full loopback speed, 4.5 MiB could
    // pass with hardly a percentage shown.
    host->throttleBundles(6u << 20);
    ask({"bigset"});
    EXPECT_EQ(app->textAt(kPopupTitle), "DOWNLOAD NEW ASSETS");
    EXPECT_TRUE(message().ends_with("\nTotal size: 4 MB"))
        << message() << " (4.5 MiB: the half goes to the even 4)";
    ASSERT_TRUE(app->click(kPopupConfirm));
    // A set keeps each text once, so its size counts distinct percentages, not frames.
    std::set<std::string> percentages;
    ASSERT_TRUE(app->runUntil(
        [&] {
            if (downloaderPopup().isDownloading() && popupShowing())
                percentages.insert(app->textAt(kPopupPercentage));
            return finished == 1;
        },
        30));
    EXPECT_GE(percentages.size(), 3u) << "the progress moves while it downloads";
    EXPECT_FALSE(popupShowing());
    auto load = app->host().content().load<TextAsset>("BigB");
    ASSERT_TRUE(app->runUntil([&] { return load.isDone(); }, 2));
    ASSERT_TRUE(load.succeeded()) << load.error().describe();
    // Compared with fileB, not kBundleB: the fixture shortened the file by its archive overhead to
    // give the bundle its exact size.
    EXPECT_EQ(load.result()->text, std::string(content.fileB, 'b'));

    // Everything is here now: the next check completes a frame later, with no question.
    assets().startCheckAndDownloadAssets({"bigset"}, onFinish);
    app->step(3);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(popupShowing());
    // One request from the start-up plus one each for bigA and bigB; the second check added none.
    EXPECT_EQ(host->bundleRequests(), 3u);
}

TEST_F(DownloadFlow, CancelGoesOnWithoutTheContent) {
    ask({"bigset"});
    ASSERT_TRUE(app->click(kPopupCancel));
    app->step();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(popupShowing());
    EXPECT_EQ(host->bundleRequests(), 1u) << "nothing fetched";
    auto load = app->host().content().load<TextAsset>("BigA");
    // isDone() turns true for a failed load as well, so success is checked separately.
    ASSERT_TRUE(app->runUntil([&] { return load.isDone(); }, 2));
    EXPECT_FALSE(load.succeeded());
}

// The limit of 2306867 bytes applies to each bundle and lies between their sizes: bigA's 2097152
// bytes pass whole, while bigB stops 314573 bytes short of its 2621440.
TEST_F(DownloadFlow, ADownloadCutHalfWayOffersOnlyARetryThatAsksForWhatIsStillMissing) {
    // The first bundle (2 MiB) arrives whole; the second is cut off after 2.2 MiB of its 2.5.
    host->cutBundlesAfter(2306867);
    ask({"bigset"});
    ASSERT_TRUE(app->click(kPopupConfirm));
    ASSERT_TRUE(app->runUntil([&] { return app->textAt(kPopupTitle) == "CONNECTION ERRORS!"; }, 30));
    // The total is still that of the first question, 4.5 MiB shown as 4, although bigA has
    // arrived; the smaller figure comes with the question after the retry.
    EXPECT_EQ(message(),
              "Could not connect to server.\nPlease check your connection and try again.\nTotal size: 4 MB");
    EXPECT_TRUE(confirmOnly()) << "only the retry button";
    EXPECT_EQ(finished, 0) << "the caller waits";
    EXPECT_TRUE(app->logged("content: bundle bigB rejected"));
    for (const auto& name : cacheFiles()) EXPECT_FALSE(name.ends_with(".part")) << name;
    ContentCatalogue& catalogue = app->host().content();
    EXPECT_TRUE(catalogue.isOnDevice(*catalogue.find("BigA")));
    EXPECT_FALSE(catalogue.isOnDevice(*catalogue.find("BigB")));

    // Zero lifts the limit, so the next transfer can complete.
    host->cutBundlesAfter(0);
    ASSERT_TRUE(app->click(kPopupConfirm)); // retry
    ASSERT_TRUE(app->runUntil(
        [&] {
            // Retry leads to a new question, not straight into a transfer, so the wait is for the
            // title to return with no download running.
            return app->textAt(kPopupTitle) == "DOWNLOAD NEW ASSETS" && !downloaderPopup().isDownloading();
        },
        5));
    // 2.5 goes to the even 2, just as 4.5 went to 4; rounding halves up would give 3.
    EXPECT_TRUE(message().ends_with("\nTotal size: 2 MB")) << message() << " (2.5 MiB still to fetch)";
    ASSERT_TRUE(app->click(kPopupConfirm));
    ASSERT_TRUE(app->runUntil([&] { return finished == 1; }, 30));
    EXPECT_TRUE(catalogue.isOnDevice(*catalogue.find("BigB")));
}

TEST_F(DownloadFlow, OfflineEverythingCompletesAtOnce) {
    app->device().reachability = NetworkReachability::NotReachable;
    assets().startCheckAndDownloadAssets({"bigset"}, onFinish);
    // Checked before any frame has run: offline, the callback fires inside the call itself, unlike
    // the online check with nothing missing, which takes a frame.
    EXPECT_EQ(finished, 1);
    // Starts at -1 so that a reported 0 can be told from a callback that did not come.
    long size = -1;
    assets().startCheckAssetsSize({"bigset"}, [&](long s) { size = s; });
    EXPECT_EQ(size, 0);
    app->step(3);
    EXPECT_FALSE(popupShowing());
    EXPECT_EQ(host->bundleRequests(), 1u);
}
