/*
 * Runs the asset manager inside a real app whose content pack is a temporary folder and whose
 * content host is scripted. A download run works out what is missing, asks in the popup if there
 * is anything to fetch, and calls back once it is finished, declined or found needless. The tests
 * follow that path through the popup, the count of requests and the callbacks, and also cover the
 * size check, the catalogue update at start, the tracker datasets and the tracker's start. Tests
 * that need a different start-up drop the fixture's app before creating their own.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/Sha256.h"
#include "tests/assets/AssetsFixture.h"

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

// The app on "Login" over a content pack with two large remote bundles, its content host scripted.
struct AssetManagerTest : ::testing::Test {
    // Declared before the app, so it is destroyed after it: the app reads from this folder as long
    // as it runs.
    BigContent content;
    std::unique_ptr<TestApp> app;
    int finished = 0;
    std::function<void()> onFinish = [this] { ++finished; };

    AssetManagerTest() {
        TestApp::Options options;
        options.contentDir = content.pack.dir;
        // The question then waits for the test to tap a button instead of being accepted by
        // itself.
        options.assumeYes = false;
        app = appOnLogin(options);
    }
    bool popupShowing() const { return app->object(kPopup) != nullptr; }
};

} // namespace

TEST_F(AssetManagerTest, NothingToFetchCompletesOneFrameLaterWithoutAPopup) {
    assets().startCheckAndDownloadAssets({"Login", "common"}, onFinish);
    // Even with nothing to fetch the callback does not run inside the call, so callers may finish
    // their own set-up first.
    EXPECT_EQ(finished, 0);
    // Stops at the frame in which the callback came, and looks for the popup in each frame on the
    // way, so that even a brief appearance would be caught.
    for (int frame = 0; frame < 3 && finished == 0; ++frame) {
        app->step();
        EXPECT_FALSE(popupShowing());
    }
    EXPECT_EQ(finished, 1);
}

TEST_F(AssetManagerTest, OfflineOrWithoutKeysEverythingCompletesAtOnceWithoutTheContentHost) {
    // Start-up may have made requests of its own, so the count is compared with this one and not
    // with zero.
    const std::size_t requests = app->http()->requests().size();
    assets().startCheckAndDownloadAssets({}, onFinish);
    EXPECT_EQ(finished, 1);
    // Starts at -1 to tell an answer of 0 from no answer at all.
    long size = -1;
    assets().startCheckAssetsSize({}, [&](long s) { size = s; });
    EXPECT_EQ(size, 0);

    app->device().reachability = NetworkReachability::NotReachable;
    assets().startCheckAndDownloadAssets({"bigset"}, onFinish);
    EXPECT_EQ(finished, 2);
    size = -1;
    assets().startCheckAssetsSize({"bigset"}, [&](long s) { size = s; });
    EXPECT_EQ(size, 0) << "offline the size check reports 0";
    int checked = 0;
    assets().startCheckForCatalogUpdates([&] { ++checked; });
    EXPECT_EQ(checked, 1);
    // Frames go by so that a request or a popup that came late would still be seen.
    app->step(3);
    EXPECT_EQ(app->http()->requests().size(), requests);
    EXPECT_FALSE(popupShowing());
}

TEST_F(AssetManagerTest, TheSizeCheckAsksNothingAndReportsTheBytesStillToFetch) {
    long size = -1;
    // The two keys overlap, as "bigset" already takes in the bundle of "BigA". The expected sum
    // counts that bundle once.
    assets().startCheckAssetsSize({"bigset", "BigA"}, [&](long s) { size = s; });
    EXPECT_EQ(size, -1) << "the answer comes later";
    app->step(2);
    EXPECT_EQ(size, static_cast<long>(BigContent::kBundleA + BigContent::kBundleB));
    EXPECT_FALSE(popupShowing());
}

TEST_F(AssetManagerTest, CancellingTheQuestionGoesOnWithoutTheContent) {
    assets().startCheckAndDownloadAssets({"bigset"}, onFinish);
    ASSERT_TRUE(app->runUntil([&] { return popupShowing(); }, 2));
    EXPECT_NE(app->textAt(kPopupMessage).find("\nTotal size: 4 MB"), std::string::npos)
        << app->textAt(kPopupMessage);
    ASSERT_TRUE(app->click(kPopupCancel));
    app->step();
    // Declining also counts as an end of the run: the callback comes, though nothing was requested
    // and the content is still missing.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(popupShowing());
    EXPECT_EQ(app->http()->countRequests("bundles/big"), 0u);
    EXPECT_FALSE(app->host().content().isOnDevice(*app->host().content().find("BigA")));
}

TEST_F(AssetManagerTest, ConfirmingDownloadsHidesThePopupAndCallsBack) {
    // The keys overlap here as well, and still each bundle may be requested just once.
    assets().startCheckAndDownloadAssets({"BigA", "bigset"}, onFinish);
    ASSERT_TRUE(app->runUntil([&] { return popupShowing(); }, 2));
    ASSERT_TRUE(app->click(kPopupConfirm));
    ASSERT_TRUE(app->runUntil([&] { return finished == 1; }, 5));
    EXPECT_FALSE(popupShowing());
    EXPECT_EQ(app->http()->countRequests("bundles/bigA"), 1u);
    EXPECT_EQ(app->http()->countRequests("bundles/bigB"), 1u);
    // Loading from the second bundle shows that the download is usable, not merely requested.
    auto load = app->host().content().load<TextAsset>("BigB");
    ASSERT_TRUE(app->runUntil([&] { return load.isDone(); }, 1));
    EXPECT_EQ(load.succeeded() ? load.result()->text.size() : 0u, content.fileB);
}

TEST_F(AssetManagerTest, ANewRunReplacesTheOneAskingWhoseCallbackIsThenLost) {
    int first = 0;
    assets().startCheckAndDownloadAssets({"BigA"}, [&] { ++first; });
    ASSERT_TRUE(app->runUntil([&] { return popupShowing(); }, 2));
    assets().startCheckAndDownloadAssets({"bigset"}, onFinish);
    // The popup is already up for the first run, so waiting for it to show would end at once. The
    // changed size tells that the second run has taken over the question.
    ASSERT_TRUE(app->runUntil([&] { return app->textAt(kPopupMessage).ends_with("Total size: 4 MB"); }, 2));
    ASSERT_TRUE(app->click(kPopupConfirm));
    ASSERT_TRUE(app->runUntil([&] { return finished == 1; }, 5));
    // Leaves time for a late call of the replaced callback, which must not come.
    app->step(5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(app->http()->countRequests("bundles/bigA"), 1u) << "fetched once, for the run that stands";
}

TEST_F(AssetManagerTest, AStartUpWithoutYesWaitsForATapBeforeTheIntro) {
    app.reset(); // one app at a time
    TestApp::Options options;
    options.contentDir = content.pack.dir;
    options.assumeYes = false;
    TestApp fresh(options);
    ASSERT_TRUE(fresh.runUntil([&] { return fresh.object(kPopupConfirm) != nullptr; }, 10));
    // Two seconds without a tap must not carry start-up past the question.
    fresh.advance(2);
    EXPECT_EQ(fresh.activeSceneName(), "InitialLoading") << "the question waits";
    ASSERT_TRUE(fresh.click(kPopupConfirm));
    EXPECT_TRUE(fresh.runUntilScene("Intro", 5));
    EXPECT_TRUE(fresh.logged("content: downloaded bundle intro"));
}

TEST_F(AssetManagerTest, AtStartANewerCatalogueOnTheHostIsTakenBeforeStartUpGoesOn) {
    TempContentPack hostPack(false);
    std::filesystem::remove_all(hostPack.dir);
    std::filesystem::copy(content.pack.dir, hostPack.dir, std::filesystem::copy_options::recursive);
    // The extra entry makes the host's catalogue and its hash differ from those of the local copy,
    // which is what sets off the update.
    hostPack.add("Extra", "text/extra.txt", "more", {"extras"}, "extras");
    hostPack.pack();

    app.reset(); // one app at a time
    TestApp::Options options;
    options.contentDir = content.pack.dir;
    // Launched by hand further down, because the scripted replies and the preference have to be in
    // place before start-up asks for them.
    options.launch = false;
    TestApp later(options);
    const std::string host = BuildSettings::current().contentHost;
    // The host is asked for the hash as well as the catalogue itself, and the hash must be the
    // SHA-256 of the very file that is then served.
    later.http()->replyOnce("GET", host + "catalog.hash",
                            ScriptedHttpClient::ok(*Sha256::ofFile(hostPack.dir / "catalog.json")));
    later.http()->replyOnce("GET", host + "catalog.json",
                            ScriptedHttpClient::ok(hostPack.read("catalog.json")));
    later.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    later.host().launch();
    ASSERT_TRUE(later.runUntilScene("Login", 10));
    // The catalogue has to be updated before start-up goes on to this state, so the order of the
    // two log lines is what counts.
    EXPECT_LT(later.logIndex("content catalogue: updated from the content host"),
              later.logIndex("loading state INIT_FIREBASE"));
    ASSERT_TRUE(assets().resourceLocator);
    EXPECT_EQ(assets().resourceLocator->keys.back(), "Extra") << "the locator follows the update";
}

TEST_F(AssetManagerTest, TheTrackerDatasetsAreCopiedOnceAndNeverLeftEmpty) {
    const auto folder = app->dataDir() / AssetManager::kTrackerDatasetFolder;
    int done = 0;
    // The first run has files to copy and so finishes some frames later, unlike the second run
    // below.
    assets().StartExtractTrackerDatasets([&] { ++done; });
    ASSERT_TRUE(app->runUntil([&] { return done == 1; }, 1));
    for (const char* name : AssetManager::kTrackerDatasets) {
        EXPECT_EQ(TempContentPack::readFile(folder / name),
                  TempContentPack::readFile(content.pack.dir / AssetManager::kTrackerDatasetFolder / name))
            << name;
    }
    // A present file is never copied again, even when the packaged one changed.
    std::ofstream(folder / "TromoHVL.xml") << "kept";
    assets().StartExtractTrackerDatasets([&] { ++done; });
    EXPECT_EQ(done, 2) << "nothing to copy: done in the same frame";
    EXPECT_EQ(TempContentPack::readFile(folder / "TromoHVL.xml"), "kept");

    // A packaged file that cannot be read leaves nothing behind, so a later run may still copy it.
    std::filesystem::remove(folder / "Targets_S3.dat");
    // An empty packaged file stands for one that cannot be read. The run must still call back, and
    // must not leave an empty copy that later runs would take for a present file.
    content.pack.write("TrackerDatasets/Targets_S3.dat", "");
    assets().StartExtractTrackerDatasets([&] { ++done; });
    ASSERT_TRUE(app->runUntil([&] { return done == 3; }, 1));
    EXPECT_FALSE(std::filesystem::exists(folder / "Targets_S3.dat"));
    EXPECT_TRUE(app->logged("tracker datasets: cannot read the packaged Targets_S3.dat"));
}

TEST_F(AssetManagerTest, InitTrackerCallsBackOnceTheTrackerIsReady) {
    int ready = 0;
    assets().StartRoutine(assets().InitTracker([&] { ++ready; }));
    // The tracker takes time to get ready, so neither the callback nor the initialised state may
    // be there right after the start.
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(assets().tracker().isInitialized());
    ASSERT_TRUE(app->runUntil([&] { return ready == 1; }, 1));
    EXPECT_TRUE(assets().tracker().isInitialized());
    assets().StartRoutine(assets().InitTracker([&] { ++ready; }));
    EXPECT_EQ(ready, 2) << "already initialised: at once";
}

TEST_F(AssetManagerTest, AFirstLaunchWithoutTheIntroClipGoesOnToLogin) {
    app.reset(); // one app at a time
    {
        // This block ends the offline app before the next one is made.
        TestApp::Options options;
        options.contentDir = content.pack.dir;
        options.offline = true;
        TestApp offline(options);
        ASSERT_TRUE(offline.runUntilScene("Login", 10)) << "offline the clip cannot be fetched";
        EXPECT_TRUE(offline.logged("loadScene Intro"));
        EXPECT_FALSE(offline.object(kPopup));
    }
    TestApp::Options options;
    options.contentDir = content.pack.dir;
    options.assumeYes = false;
    TestApp declined(options);
    // The second way to miss the clip: the host can be reached but the user declines. Start-up has
    // to reach Login all the same.
    ASSERT_TRUE(declined.runUntil([&] { return declined.object(kPopupCancel) != nullptr; }, 10));
    ASSERT_TRUE(declined.click(kPopupCancel));
    EXPECT_TRUE(declined.runUntilScene("Login", 10));
}
