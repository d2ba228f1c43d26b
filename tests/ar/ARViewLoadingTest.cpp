/*
 * Opens the AR view in a launched, offline test app and checks what its loading leaves behind: the
 * logged states, the controls for the screen's orientation, the tutorial, the ways out of the view
 * and the download keys. Tests that open the view call startApp and then openARView, which
 * succeeds once the loader object is gone, so later checks look at a finished view. Preferences
 * that shape the loading are set between those two calls. The last test skips the view and calls
 * the loader's key method directly on a roster it supplies.
 */
#include "app/LoadingPanel.h"
#include "ar/ARViewManager.h"
#include "assets/AssetManager.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"
#include "tests/ar/ARViewFixture.h"
#include "versus/GamePlayManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tromo::testing {
namespace {

using namespace platform;

// Listed in the order the loader must log them, since the first test walks the array and compares
// log positions. DONE is left out because that test expects it not to be logged.
const char* const kStates[] = {"CONFIGS",
                               "VERSUS_DATA",
                               "TRACKER_DATASETS",
                               "TRACKER_INIT",
                               "AR_ASSETS",
                               "GET_ROSTER",
                               "INSTANTIATE_AR_CONTROLLER",
                               "DOWN_LOAD_ASSETS",
                               "INIT_AR_CONTROLLER",
                               "SCREEN"};

long countLogged(const TestApp& app, const std::string& line) {
    return std::count(app.logLines().begin(), app.logLines().end(), line);
}

TEST(ARViewLoading, OfflineAndSignedOutWithoutACameraEntersEveryStateOnceInOrderAndAsksNothing) {
    TestApp::Options options;
    options.offline = true;
    auto app = startApp(options);
    // Taken after start-up, so only requests made by opening the view could change the count
    // compared below.
    const std::size_t requestsBefore = app->http()->requests().size();
    ASSERT_TRUE(openARView(*app));

    // logIndex gives -1 for a line that is absent, as the DONE check below relies on. Starting at
    // -1 lets a first state at index 0 pass, while a missing state fails the order check too.
    int previous = -1;
    for (const char* state : kStates) {
        const std::string line = std::string("AR loading state ") + state;
        EXPECT_EQ(countLogged(*app, line), 1) << state;
        const int at = app->logIndex(line);
        EXPECT_GT(at, previous) << state << " out of order";
        previous = at;
    }
    EXPECT_EQ(app->logIndex("AR loading state DONE"), -1);
    EXPECT_EQ(app->http()->requests().size(), requestsBefore) << "no cloud query, roster fetch or download";
    EXPECT_TRUE(app->logged("AR view: this run has no camera"));

    // The view is up: image targets made, the loading panel gone, the portrait controls shown.
    EXPECT_NE(ARController::instance.get(), nullptr);
    EXPECT_EQ(app->find<LoadingPanel>(), nullptr);
    ASSERT_NE(app->object(kPortraitUI), nullptr);
    EXPECT_TRUE(app->object(kPortraitUI)->activeSelf());
    EXPECT_FALSE(app->engine().Find(kLandscapeUI) && app->engine().Find(kLandscapeUI)->activeSelf());
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_FALSE(ARViewManager::instance->versusInfos.has_value()) << "offline: no versus data";
}

TEST(ARViewLoading, InPortraitTheDueTutorialStartsAtItsFirstStep) {
    TestApp::Options options;
    options.offline = true;
    auto app = startApp(options);
    // startApp has marked the tutorial as seen, so it is made due again here, before the view
    // loads.
    Utils::setARTutorial(true);
    ASSERT_TRUE(openARView(*app));
    EXPECT_TRUE(GamePlayManager::instance->isARTutorialState(ARTutorialState::TROMO_ART));
}

TEST(ARViewLoading, InLandscapeTheScreenTurnsTheLandscapeControlsShowAndNoTutorialStarts) {
    TestApp::Options options;
    options.offline = true;
    auto app = startApp(options);
    Utils::setARLandscape(true);
    Utils::setARTutorial(true); // due, yet landscape never shows it
    ASSERT_TRUE(openARView(*app));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    ASSERT_NE(app->object(kLandscapeUI), nullptr);
    EXPECT_TRUE(app->object(kLandscapeUI)->activeSelf());
    EXPECT_EQ(app->object(kPortraitUI), nullptr) << "hidden";
    EXPECT_FALSE(GamePlayManager::instance->IsARTutorialAvailable());

    // Leaving turns the screen back.
    ASSERT_TRUE(app->click(std::string(kLandscapeUI) + "/TopBar/BackButton"));
    ASSERT_TRUE(app->runUntilScene("Login", 10));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

TEST(ARViewLoading, TheBackButtonGoesHomeAndTheMenuOpensTheRoomWithNoTileWhenNoOwnedTileIsTracked) {
    TestApp::Options options;
    options.offline = true;
    auto app = startApp(options);
    ASSERT_TRUE(openARView(*app));
    ASSERT_TRUE(app->click(std::string(kPortraitUI) + "/TopBar/BackButton"));
    EXPECT_TRUE(app->runUntilScene("Login", 10)) << "signed out, home is the login screen";

    ASSERT_TRUE(openARView(*app));
    // Two layers tell two outcomes apart: an empty outer optional means the room was not asked
    // for, an empty inner one that it was asked for without a tile. A plain optional would make
    // both look alike.
    std::optional<std::optional<Tile>> roomTile;
    Subscription watching = SceneMgr::instance->OnPushTromoAnywhere.subscribe(
        [&](const std::optional<Tile>& tile) { roomTile = tile; });
    // Through the AR menu: it opens its modes, and the other mode is the room.
    const std::string menu = std::string(kPortraitUI) + "/TromoARButton";
    ASSERT_TRUE(app->click(menu));
    app->advance(0.3f);
    EXPECT_FLOAT_EQ(app->object(menu + "/SubButtons")->transform().localScale.x, 1.0f);
    EXPECT_EQ(app->object(menu + "/Label")->GetComponent<Text>()->color, Color::fromHex("#FF7A1AFF").value());
    ASSERT_TRUE(app->click(menu + "/SubButtons/TromoAnywhereItem"));
    app->step(2);
    ASSERT_TRUE(roomTile.has_value()) << "the room was asked for";
    EXPECT_FALSE(roomTile->has_value()) << "with no tile";
}

TEST(ARViewLoading, ATrackerThatCannotLoadItsDatasetsStillLetsTheViewComeUp) {
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("tromo-ar-damaged-" + std::to_string(::getpid()));
    // The damaged file must be there before the app starts. The temporary stream below closes at
    // the end of its statement, so its text is written out by then.
    std::filesystem::create_directories(dataDir / AssetManager::kTrackerDatasetFolder);
    // Present files are never copied again, so the damaged one stays.
    std::ofstream(dataDir / AssetManager::kTrackerDatasetFolder / "TromoHVL.dat") << "not a dataset";
    {
        TestApp::Options options;
        options.offline = true;
        options.dataDir = dataDir;
        options.camera = scenario("duo-at-2.0.json");
        auto app = startApp(options);
        ASSERT_TRUE(openARView(*app));
        EXPECT_TRUE(app->logged("tracker: ")) << "the reason is logged";
        EXPECT_FALSE(AssetManager::instance->tracker().isInitialized());
    }
    // The app is destroyed at the end of the block above, so its data folder is deleted only after
    // it is gone.
    std::filesystem::remove_all(dataDir);
}

TEST(ARViewLoading, DownloadKeysAreTheCommonLabelThenEachPlayerOnceAndAnUnknownPlayerAsWritten) {
    TestApp::Options options;
    options.offline = true;
    auto app = startApp(options);
    // Two tiles of one player at different levels must share a key, while the third has a name set
    // by hand and no SKU, so its key can only come from the name itself.
    Roster roster;
    Tile first, second, unknown;
    ASSERT_TRUE(first.InitBySKU(kAvery));
    ASSERT_TRUE(second.InitBySKU("Avery-Brooks_2024-25_S2_MVP"));
    unknown.Player = "Nobody Known";
    roster.Tiles = {first, second, unknown};
    RosterManager::instance->setRosterResult(roster);

    GameObject& holder = GameObject::Create("Loader", nullptr);
    ARViewLoader& loader = holder.AddComponent<ARViewLoader>();
    loader.ARCommonLabelRef.key = "ar";
    const std::vector<std::string> keys = loader.downloadKeys();
    app->engine().DestroyImmediate(&holder);
    // The label, Avery and the unknown player make three; more keys may lie between. It asserts
    // because front and back on an empty vector are undefined.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys.front(), "ar");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Avery Brooks"), 1) << "two tiles, one figure";
    EXPECT_EQ(keys.back(), "Nobody Known");
}

} // namespace
} // namespace tromo::testing
