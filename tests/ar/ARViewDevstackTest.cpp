/*
 * Runs the AR view's loading against local services over HTTP, once signed in with all content
 * present, and twice with a bundle that has to be fetched. The services must start first, because
 * they write the settings that the app then uses; a login has to be registered before the app
 * signs in with it. The loader's progress is followed through its state, its log lines and the
 * download popup, and its disappearance means that the view is up.
 */
#include "account/AuthenticationManager.h"
#include "ar/ARViewManager.h"
#include "roster_api/RosterManager.h"
#include "services/contenthost/ContentHostModule.h"
#include "services/devstack/Devstack.h"
#include "services/userpool/UserPoolModule.h"
#include "tests/ar/ARViewFixture.h"
#include "tests/assets/AssetsFixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace tromo::testing {
namespace {

using namespace platform;
using nlohmann::json;

const std::string kEmail = "collector2@example.org";
const std::string kPassword = "Sample-Passw0rd!";

// Every stood-in service on a loopback port of this process, serving `contentDir`; the app against it
// over real HTTP, its download questions left to the test.
struct ARViewAgainstTheDevstack : ::testing::Test {
    // Members are destroyed in reverse order, so the order here matters: the app goes first, while
    // the services it talks to still exist, then the services, and the saved build settings last.
    ScopedBuildSettings restore;
    devstack::Devstack devstack{devstack::makeAllModules()};
    std::unique_ptr<TestApp> app;

    // The settings the services write are read back from the file and installed globally, so this
    // has to run before makeLogin() and startApp(), which depend on them.
    void startDevstack(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir) {
        std::string error;
        ASSERT_TRUE(devstack.start({0, dataDir, contentDir}, error)) << error;
        ASSERT_TRUE(devstack.writeSettings(dataDir / "settings.json", error)) << error;
        auto settings = BuildSettings::load(dataDir / "settings.json");
        ASSERT_TRUE(settings.has_value());
        BuildSettings::install(*settings);
    }
    void startApp(const std::filesystem::path& contentDir) {
        TestApp::Options options;
        options.contentDir = contentDir;
        options.realHttp = true;
        options.assumeYes = false;
        app = appOnLogin(options);
        app->preferences().setInt(PlayerPrefConstants::AR_TUTORIAL, 1);
    }
    // A user-pool login for the seeded sample account "collector-2", which holds a tile of Zion Hart.
    void makeLogin() {
        // Calls the user pool's handler directly instead of over HTTP, so the account can be
        // registered before any app exists.
        auto* pool = devstack.module<devstack::UserPoolModule>();
        ASSERT_NE(pool, nullptr);
        const std::string target = "application/x-amz-json-1.1";
        const std::string client = BuildSettings::current().userPoolClientId;
        // The explicit json::array keeps the outer braces a list. The two pairs inside become one
        // object with the keys "Name" and "Value".
        const json attributes = json::array({{{"Name", "email"}, {"Value", kEmail}}});
        auto [signedUp, reply] = pool->handle("SignUp",
                                              json{{"ClientId", client},
                                                   {"Username", "collector-2"},
                                                   {"Password", kPassword},
                                                   {"UserAttributes", attributes}}
                                                  .dump(),
                                              target);
        ASSERT_EQ(signedUp, 200) << reply.dump();
        std::string code;
        std::ifstream outbox(pool->outboxFile());
        // The outbox holds one JSON message a line. The last one sent to this address wins, so the
        // newest code is used; if none is found, the code stays empty and the confirmation below
        // has nothing valid to send.
        for (std::string line; std::getline(outbox, line);)
            if (const json message = json::parse(line); message["to"] == kEmail)
                code = message["code"];
        auto [confirmed, confirmReply] = pool->handle(
            "ConfirmSignUp",
            json{{"ClientId", client}, {"Username", "collector-2"}, {"ConfirmationCode", code}}.dump(),
            target);
        ASSERT_EQ(confirmed, 200) << confirmReply.dump();
    }
    // The loader removes itself when it has finished, so a missing loader counts as DONE. The same
    // answer comes back before a view has been opened.
    LOAD_AR_STATE loaderState() const {
        const ARViewLoader* loader = app->find<ARViewLoader>();
        return loader ? loader->currentState() : LOAD_AR_STATE::DONE;
    }
};

TEST_F(ARViewAgainstTheDevstack, SignedInTheLoaderReadsTheCloudAndWaitsForTheRosterInOrder) {
    TempContentPack scratch; // only for its folder
    startDevstack(TROMO_CONTENT_DIR, scratch.dir);
    makeLogin();
    startApp(TROMO_CONTENT_DIR);
    AuthenticationManager::Instance->Login(kEmail, kPassword);
    // Waiting for the roster of the sign-in ensures that the fetch looked for later is a second
    // one, made by the AR view.
    ASSERT_TRUE(app->runUntil([] { return !RosterManager::instance->getRosterResult().Tiles.empty(); }, 30));

    // Signing in has already logged a roster request. Searching from this line on skips it;
    // otherwise that request would be found first and seem to come before GET_ROSTER.
    const int before = static_cast<int>(app->logLines().size());
    ASSERT_TRUE(openARView(*app));
    // Finds the first matching line since the view was opened. A missing line gives -1, below any
    // real index, so a comparison fails when the step expected later was never logged.
    const auto at = [&](const std::string& line) {
        for (int i = before; i < static_cast<int>(app->logLines().size()); ++i)
            if (app->logLines()[static_cast<std::size_t>(i)].find(line) != std::string::npos)
                return i;
        return -1;
    };
    const int getRoster = at("AR loading state GET_ROSTER");
    // The request is recognised by the roster service's base address, and its place in the log
    // must fall between the two loader states around it.
    const int fetch = at("URL: " + std::string(BuildSettings::current().rosterApiBaseAddress));
    const int instantiate = at("AR loading state INSTANTIATE_AR_CONTROLLER");
    EXPECT_LT(at("AR loading state CONFIGS"), at("AR loading state VERSUS_DATA"));
    EXPECT_LT(at("AR loading state VERSUS_DATA"), at("AR loading state TRACKER_DATASETS"));
    EXPECT_LT(at("AR loading state AR_ASSETS"), getRoster);
    EXPECT_LT(getRoster, fetch) << "the roster is fetched again";
    EXPECT_LT(fetch, instantiate) << "and the image targets wait for it";
    EXPECT_LT(instantiate, at("AR loading state DOWN_LOAD_ASSETS"));
    EXPECT_LT(at("AR loading state INIT_AR_CONTROLLER"), at("AR loading state SCREEN"));
    EXPECT_TRUE(ARViewManager::instance->versusInfos.has_value()) << "the cloud's versus entries were read";
    EXPECT_TRUE(ARViewManager::instance->duoAlleyOops.has_value());
    EXPECT_FALSE(app->object(kPopup)) << "all the content is on the device: nothing to ask";
}

// The project's content with the AR view's own templates in a remote bundle, "ar", that a first AR view
// must fetch.
struct ARContentOnTheHost {
    TempContentPack pack{true};
    // Moves three templates into a new remote bundle and leaves the other entries where they were.
    // The catalogue is written before pack() runs, so that the bundles are made from the changed
    // entries.
    ARContentOnTheHost() {
        auto catalogue = nlohmann::ordered_json::parse(pack.read("catalog.json"));
        for (auto& entry : catalogue["entries"])
            if (entry["key"] == "LevelText" || entry["key"] == "CommingSoon" || entry["key"] == "TrioFigure")
                entry["bundle"] = "ar";
        catalogue["bundles"].push_back({{"name", "ar"}, {"location", "remote"}});
        pack.write("catalog.json", catalogue.dump(2));
        pack.pack();
    }
};

TEST_F(ARViewAgainstTheDevstack, MissingContentIsAskedForAndARetryAfterACutDownloadFetchesIt) {
    ARContentOnTheHost content;
    startDevstack(content.pack.dir, content.pack.dir / "devstack-data");
    auto* host = devstack.module<devstack::ContentHostModule>();
    ASSERT_NE(host, nullptr);
    startApp(content.pack.dir);

    SceneMgr::instance->PushARViewer(std::nullopt);
    ASSERT_TRUE(app->runUntil([&] { return app->object(kPopupConfirm) != nullptr; }, 30)) << "the question";
    EXPECT_EQ(app->textAt(kPopupTitle), "DOWNLOAD NEW ASSETS");
    // Two seconds pass with the question open, to show that the loader doesn't go on by itself
    // while nobody answers.
    app->advance(2);
    EXPECT_EQ(loaderState(), LOAD_AR_STATE::DOWN_LOAD_ASSETS) << "the view waits for the answer";
    RosterManager::instance->setRosterResult(std::nullopt); // a roster announced now changes nothing
    app->step();
    EXPECT_EQ(loaderState(), LOAD_AR_STATE::DOWN_LOAD_ASSETS);

    // A limit of 64 makes the download break off partway, which brings up the connection error;
    // the 0 set later lifts the limit, so the same download can finish.
    host->cutBundlesAfter(64);
    ASSERT_TRUE(app->click(kPopupConfirm));
    ASSERT_TRUE(app->runUntil([&] { return app->textAt(kPopupTitle) == "CONNECTION ERRORS!"; }, 30));
    // The error reuses the popup and its confirm button for the retry, so the absence of the
    // cancel button is what distinguishes it from the question.
    EXPECT_TRUE(app->object(kPopupConfirm) && !app->object(kPopupCancel)) << "only the retry button";
    EXPECT_EQ(loaderState(), LOAD_AR_STATE::DOWN_LOAD_ASSETS);

    host->cutBundlesAfter(0);
    ASSERT_TRUE(app->click(kPopupConfirm)); // retry
    // Retrying leads back to the question instead of downloading at once, so a second confirmation
    // is needed. The title alone isn't enough to wait for; the popup must also have stopped
    // downloading before it is clicked.
    ASSERT_TRUE(app->runUntil(
        [&] {
            return app->textAt(kPopupTitle) == "DOWNLOAD NEW ASSETS" && !downloaderPopup().isDownloading();
        },
        10));
    ASSERT_TRUE(app->click(kPopupConfirm));
    ASSERT_TRUE(app->runUntil([&] { return app->find<ARViewLoader>() == nullptr; }, 30))
        << "the view comes up";
    ContentCatalogue& catalogue = app->host().content();
    // LevelText stands for the whole "ar" bundle here, as it is one of the three entries moved
    // into it.
    EXPECT_TRUE(catalogue.isOnDevice(*catalogue.find("LevelText")));
}

TEST_F(ARViewAgainstTheDevstack, MissingContentTheUserTurnsDownLeavesTheViewToComeUpWithoutIt) {
    ARContentOnTheHost content;
    startDevstack(content.pack.dir, content.pack.dir / "devstack-data");
    startApp(content.pack.dir);
    SceneMgr::instance->PushARViewer(std::nullopt);
    ASSERT_TRUE(app->runUntil([&] { return app->object(kPopupCancel) != nullptr; }, 30));
    ASSERT_TRUE(app->click(kPopupCancel));
    ASSERT_TRUE(app->runUntil([&] { return app->find<ARViewLoader>() == nullptr; }, 30));
    // The controller is made in a loader state that comes before the download, and it must still
    // be there after the refusal.
    EXPECT_NE(ARController::instance.get(), nullptr);
    ContentCatalogue& catalogue = app->host().content();
    // Confirms that the refusal was respected: the bundle was not fetched in the background while
    // the view came up.
    EXPECT_FALSE(catalogue.isOnDevice(*catalogue.find("LevelText")));
}

} // namespace
} // namespace tromo::testing
