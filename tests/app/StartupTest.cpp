/*
 * Runs the whole start-up under different conditions: first and later launches, offline, a refused
 * camera, an app pause and altered content. Each test creates its own TestApp and follows progress
 * through the log, the active scene and the stored preferences. Anything start-up reads, such as
 * the seen-intro flag or a permission answer, has to be set with launch turned off and before
 * host().launch(). Scene manager, configuration and random generator are reached through statics,
 * so apps are created one after another and the configuration is unloaded where old contents would
 * mislead.
 */
#include <gtest/gtest.h>

#include "app/IntroManager.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/RawImage.h"
#include "data/ConfigManager.h"
#include "data/PlayerPrefConstants.h"
#include "data/RandomHelper.h"
#include "platform/store/Preferences.h"
#include "platform/store/SecureStore.h"
#include "tests/platform/content/TempContentPack.h"
#include "tests/support/TestApp.h"

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::TestApp;

namespace {

// The log lines of the start-up states, in the order they were entered.
std::vector<std::string> statesEntered(const TestApp& app) {
    std::vector<std::string> states;
    for (const auto& line : app.logLines()) {
        // The prefix is 14 characters long, so "loading state CONFIGS" yields "CONFIGS".
        if (line.starts_with("loading state ")) states.push_back(line.substr(14));
    }
    return states;
}

// Compared as a whole, so a missing, repeated or reordered state fails. An offline start enters
// the same ten states, and its skipping happens inside them.
const std::vector<std::string> kAllStates = {"INIT_ADDRESSABLES", "INIT_FIREBASE", "CONFIGS",   "TILES",
                                             "CAMERA_PERMISSION", "VERSION_CHECK", "EVENT_DATA", "ONESIGNAL",
                                             "AUTHENTICATE",      "DONE"};

} // namespace

TEST(Startup, FirstLaunchWalksEveryStatePlaysTheUnskippableIntroAndLandsOnLogin) {
    TestApp app;
    ASSERT_TRUE(app.runUntilScene("Intro"));
    EXPECT_EQ(statesEntered(app), kAllStates);
    EXPECT_TRUE(app.logged("intro"));
    app.step(2);
    ASSERT_NE(app.find<IntroManager>(), nullptr);
    EXPECT_FALSE(app.find<IntroManager>()->skipButton->activeSelf()) << "a first intro cannot be skipped";
    // Read while the intro is still running. Closing the app half-way therefore counts as having
    // seen it, which the next test relies on.
    EXPECT_EQ(app.preferences().getInt(PlayerPrefConstants::IS_FRESH_INSTALL), 1)
        << "marked as seen as soon as it starts";

    ASSERT_TRUE(app.runUntilScene("Login", 12));
    const int intro = app.logIndex("loadScene Intro"), login = app.logIndex("loadScene Login");
    // Must come before the comparison, because a negative index for an absent intro line would let
    // it pass.
    ASSERT_GE(intro, 0);
    EXPECT_GT(login, intro);
    EXPECT_TRUE(app.logged("intro videoLoopPointReached"));
    EXPECT_EQ(SceneMgr::instance->history, std::vector<std::string>{"Login"});
}

TEST(Startup, LaterLaunchesSkipTheIntroEvenWhenTheFirstWasClosedDuringIt) {
    std::filesystem::path dir;
    {
        // The block ends the first app before the second begins.
        TestApp first;
        ASSERT_TRUE(first.runUntilScene("Intro"));
        first.step(30);
        dir = first.dataDir();
        // Copied while the app is in the middle of the intro, so the copy holds what a sudden
        // close leaves behind, without anything written at shutdown.
        std::filesystem::copy(dir, dir.string() + "-kept", std::filesystem::copy_options::recursive);
    }
    const std::filesystem::path kept = dir.string() + "-kept";
    {
        TestApp::Options options;
        options.dataDir = kept;
        TestApp second(options);
        ASSERT_TRUE(second.reachHomeOrLogin(10));
        EXPECT_EQ(second.activeSceneName(), "Login");
        EXPECT_FALSE(second.logged("loadScene Intro"));
    }
    // Removed after the block above has destroyed the app that used this folder as its data
    // directory.
    std::filesystem::remove_all(kept);
}

TEST(Startup, OfflineSkipsTheNetworkStatesAndOpensLoginWhateverIsStored) {
    TestApp::Options options;
    options.offline = true;
    options.launch = false;
    TestApp app(options);
    app.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    // A stored token would normally give start-up something to refresh. Offline it must be left
    // unused and still be stored afterwards.
    app.host().secureStore().set(PlayerPrefConstants::USER_REFRESH_TOKEN, "stored-refresh-token");
    app.host().launch();
    ASSERT_TRUE(app.reachHomeOrLogin(10));
    EXPECT_EQ(app.activeSceneName(), "Login");
    EXPECT_EQ(statesEntered(app), kAllStates);
    EXPECT_FALSE(app.logged("session refresh")) << "no refresh attempt offline";
    EXPECT_FALSE(app.logged("versions:"));
    EXPECT_EQ(app.host().secureStore().get(PlayerPrefConstants::USER_REFRESH_TOKEN), "stored-refresh-token");
}

TEST(Startup, AFirstLaunchOfflinePlaysTheIntroClipToItsEndAndOpensLogin) {
    TestApp::Options options;
    options.offline = true;
    TestApp app(options);
    // The intro, its player and the playback appear at different moments, so each is checked
    // before the next is used.
    ASSERT_TRUE(app.runUntil([&] {
        IntroManager* intro = app.find<IntroManager>();
        return intro && intro->videoPlayer && intro->videoPlayer->isPlaying();
    }));
    VideoPlayer& player = *app.find<IntroManager>()->videoPlayer;
    // A clip with no frames could not show progress, so the test stops here if nothing was loaded.
    ASSERT_GT(player.frameCount(), 0);
    app.advance(1);
    EXPECT_GT(player.frame(), 0) << "the clip plays";
    EXPECT_FALSE(app.logged("intro: cannot load the video"));
    ASSERT_TRUE(app.runUntilScene("Login", 20));
    EXPECT_TRUE(app.logged("intro videoLoopPointReached")) << "the clip played to its end";
    EXPECT_EQ(app.http()->requests().size(), 0u) << "offline: nothing was fetched";
}

TEST(Startup, ARefusedCameraPermissionDoesNotStopStartUp) {
    TestApp::Options options;
    options.launch = false;
    TestApp app(options);
    // Set before the launch because start-up asks for the permission on its way to the intro.
    app.device().permissionAnswer = tromo::platform::PermissionAnswer::DeniedAndDontAskAgain;
    app.host().launch();
    ASSERT_TRUE(app.runUntilScene("Intro"));
    EXPECT_FALSE(app.device().permissionRequests.empty());
    EXPECT_EQ(app.device().permissionRequests.front(), "android.permission.CAMERA");
}

TEST(Startup, TheBackKeyDoesNothingDuringStartUpOrTheIntro) {
    TestApp app;
    // Two frames bring the app into start-up, so the first press falls there and the second during
    // the intro.
    app.step(2);
    app.pressBack();
    ASSERT_TRUE(app.runUntilScene("Intro"));
    app.pressBack();
    app.step(5);
    EXPECT_EQ(app.activeSceneName(), "Intro");
    EXPECT_FALSE(tromo::Utils::hasPopup());
}

TEST(Startup, TheIntroPausesWithTheAppAndPlaysOnWhenItResumes) {
    TestApp app;
    ASSERT_TRUE(app.runUntil([&] {
        IntroManager* intro = app.find<IntroManager>();
        return intro && intro->videoPlayer && intro->videoPlayer->isPlaying();
    }));
    IntroManager& intro = *app.find<IntroManager>();
    VideoPlayer& player = *intro.videoPlayer;
    app.engine().setApplicationPaused(true);
    // Taken after the pause, so it is the frame the player must still show two seconds later.
    const long frame = player.frame();
    app.advance(2);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.frame(), frame);
    // Set by hand so that the check after resuming proves the flag is cleared, not that it was
    // false all along.
    intro.isEnd = true;
    app.engine().setApplicationPaused(false);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(intro.isEnd);
    app.advance(1);
    EXPECT_GT(player.frame(), frame);
    EXPECT_EQ(intro.videoCanvas->color, Color::white());
}

TEST(Startup, TheSharedGeneratorIsSeededFromTheSystemUnlessASeedIsGiven) {
    // Each call builds an app, draws four numbers from the shared generator and destroys the app.
    // Launch is off so that start-up cannot draw any numbers first.
    auto draws = [](std::optional<unsigned> seed) {
        TestApp::Options options;
        options.launch = false;
        options.randomSeed = seed;
        TestApp app(options);
        std::vector<int> values;
        for (int i = 0; i < 4; ++i) values.push_back(RandomHelper::Next());
        return values;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(std::nullopt), draws(std::nullopt)) << "two runs without a seed draw differently";
}

TEST(Startup, TheConfigurationIsReadThroughTheAssetManagersReferences) {
    auto launchToLogin = [](const std::filesystem::path& content) {
        // The configuration is static and outlives an app. Without this, the second launch could
        // pass on documents read by the first.
        ConfigManager::unload();
        TestApp::Options options;
        options.launch = false;
        options.contentDir = content;
        TestApp app(options);
        app.preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
        app.host().launch();
        EXPECT_TRUE(app.runUntilScene("Login"));
    };
    launchToLogin(TROMO_CONTENT_DIR);
    EXPECT_TRUE(ConfigManager::playerConfigs && !ConfigManager::playerList.empty() && ConfigManager::teamList &&
                ConfigManager::demoRosters && ConfigManager::duos && ConfigManager::trios)
        << "the start-up scene's asset manager names all six documents";

    tromo::testing::TempContentPack pack(true);
    pack.add("Other Teams", "config/OtherTeams.json", R"(["Zebra Club", "Alpha Club"])", {"config"});
    auto scene = nlohmann::ordered_json::parse(pack.read("scenes/InitialLoading.json"));
    for (auto& object : scene["objects"]) {
        // Only the reference in the scene changes; the usual team list stays in the pack. Reading
        // the new names therefore proves that the reference was followed.
        if (object["name"] == "AssetManager") object["components"][0]["TeamListRef"] = "Other Teams";
    }
    pack.write("scenes/InitialLoading.json", scene.dump(2));
    launchToLogin(pack.dir);
    ASSERT_TRUE(ConfigManager::teamList);
    // The file lists Zebra Club first, so this also shows that the names are sorted on loading.
    EXPECT_EQ(*ConfigManager::teamList, (std::vector<std::string>{"Alpha Club", "Zebra Club"}));
    // Keeps the two made-up clubs from reaching later tests in the same process.
    ConfigManager::unload();
}
