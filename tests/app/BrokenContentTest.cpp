/*
 * Runs the app on a copy of the content pack with one file spoiled or removed, and checks that it
 * logs the fault and stays usable, or says why it cannot start. Each test damages the copy before
 * launching; the popup test also mends its file while the app runs. The copy is declared before
 * the app, so that it is deleted after the app has gone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/MessagePopup.h"
#include "app/SceneMgr.h"
#include "app/Utils.h"
#include "data/PlayerPrefConstants.h"
#include "platform/store/Preferences.h"
#include "tests/app/ShellFixture.h"

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::TestApp;

namespace {

// A copy of the content pack in which some files are replaced.
struct DamagedContent {
    // Named by process id, so test processes running side by side do not share it; two copies
    // alive in one process would.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tromo-content-" + std::to_string(::getpid()));
    DamagedContent() {
        std::filesystem::remove_all(dir);
        std::filesystem::copy(TROMO_CONTENT_DIR, dir, std::filesystem::copy_options::recursive);
    }
    ~DamagedContent() { std::filesystem::remove_all(dir); }
    // Overwrites the whole file; the temporary stream closes at the end of the statement, so the
    // text is written out before the next call.
    void replace(const std::string& relative, const std::string& text) { std::ofstream(dir / relative) << text; }
    void remove(const std::string& relative) { std::filesystem::remove(dir / relative); }
};

// Launch is held back because the preference must be set first: without it a launch shows the
// intro, as the test without a clip does.
std::unique_ptr<TestApp> launchPastIntro(const std::filesystem::path& content) {
    TestApp::Options options;
    options.launch = false;
    options.contentDir = content;
    auto app = std::make_unique<TestApp>(options);
    app->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    app->host().launch();
    return app;
}

} // namespace

TEST(BrokenContent, AMissingOrMalformedSceneIsLoggedAndTheAppStaysWhereItIs) {
    DamagedContent content;
    // Cut off in mid-object, so parsing fails; NoSuchScene below takes the other path, a key that
    // is not there.
    content.replace("scenes/Home.json", "{ \"objects\": [ {\"name\": \"Canvas\", ");
    auto app = launchPastIntro(content.dir);
    ASSERT_TRUE(app->runUntilScene("Login"));
    SceneMgr::instance->Push("Home", LoadSceneMode::Single);
    app->step(3);
    EXPECT_TRUE(app->logged("error: cannot load scene Home"));
    EXPECT_EQ(app->activeSceneName(), "Login");
    SceneMgr::instance->Push("NoSuchScene", LoadSceneMode::Single);
    app->step(3);
    EXPECT_TRUE(app->logged("error: cannot load scene NoSuchScene: no scene under the key NoSuchScene"));
    EXPECT_EQ(app->activeSceneName(), "Login");
}

TEST(BrokenContent, AMalformedPopupTemplateShowsNothingAndALaterRequestTriesAgain) {
    DamagedContent content;
    content.replace("prefabs/MessagePopup.json", "[1, 2, 3]");
    auto app = launchPastIntro(content.dir);
    ASSERT_TRUE(app->runUntilScene("Login"));
    int closed = 0;
    MessagePopup::Create("SORRY", "text", [&] { ++closed; });
    app->step(3);
    EXPECT_TRUE(app->logged("error: cannot create the popup MessagePopup"));
    EXPECT_FALSE(Utils::hasPopup());
    EXPECT_EQ(closed, 0) << "no popup, no callback";

    // Mended while the app runs: the second request succeeds because the failed load was not
    // remembered.
    content.replace("prefabs/MessagePopup.json", R"({"name": "MessagePopup", "rect": {"anchor": "stretch"},
        "components": [{"type": "Canvas"}, {"type": "MessagePopup", "messageText": "@Body"}],
        "children": [{"name": "Body", "components": [{"type": "Text"}]}]})");
    MessagePopup::Create("SORRY", "second try", nullptr);
    ASSERT_TRUE(app->runUntil([] { return MessagePopup::instanceObject.alive(); }, 1));
    EXPECT_EQ(app->textAt("MessagePopup/Body"), "second try");
}

TEST(BrokenContent, AStartUpSceneWithBrokenPartsStillReachesLogin) {
    DamagedContent content;
    std::ifstream in(content.dir / "scenes/InitialLoading.json");
    std::string scene((std::istreambuf_iterator<char>(in)), {});
    const std::string field = "\"loadingPanel\": \"@Canvas/LoadingPanel\"";
    // If the field were not found, replace would throw at npos and fail the test, rather than let
    // it run on an undamaged scene.
    scene.replace(scene.find(field), field.size(), "\"loadingPanel\": \"@Nowhere\", \"noSuchField\": 3");
    content.replace("scenes/InitialLoading.json", scene);
    auto app = launchPastIntro(content.dir);
    ASSERT_TRUE(app->runUntilScene("Login"));
    EXPECT_TRUE(app->logged("no object at @Nowhere"));
    EXPECT_TRUE(app->logged("InitialLoadingManager has no field noSuchField"));
}

TEST(BrokenContent, AnIntroWithoutItsClipEndsAndAFirstLaunchGoesOnToLogin) {
    DamagedContent content;
    std::ifstream in(content.dir / "scenes/Intro.json");
    std::string scene((std::istreambuf_iterator<char>(in)), {});
    const std::string field = "\"introVideoAssetRef\": \"";
    const std::size_t at = scene.find(field);
    ASSERT_NE(at, std::string::npos);
    // Empties the value but keeps its quotes. With the field at 100 and 23 characters long, a
    // value starting at 123 and its closing quote at 132 give 132 - 100 - 23 = 9 characters to
    // erase.
    scene.erase(at + field.size(), scene.find('"', at + field.size()) - at - field.size());
    content.replace("scenes/Intro.json", scene);
    TestApp::Options options;
    options.contentDir = content.dir;
    TestApp app(options);
    ASSERT_TRUE(app.runUntilScene("Intro"));
    EXPECT_TRUE(app.runUntilScene("Login", 2)) << "nothing to play and no skip button: the intro ends";
    EXPECT_TRUE(app.logged("intro: no video to play"));
}

TEST(BrokenContent, WithoutACatalogueTheAppSaysWhyItCannotStart) {
    DamagedContent content;
    content.remove("catalog.json");
    auto app = launchPastIntro(content.dir);
    // A fixed number of frames, as no scene will open to wait for.
    app->step(5);
    EXPECT_TRUE(app->logged("error: the app cannot start without its content"));
    EXPECT_EQ(app->activeSceneName(), "");
}
