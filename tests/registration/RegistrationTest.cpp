// Registering by barcode, end to end: the app signed in against the stand-in user pool and roster API,
// its camera a picture file that each test fills with a printed tile or a mod card.

#include "app/MessagePopup.h"
#include "app/WaitingPopup.h"
#include "data/Endpoints.h"
#include "data/Messages.h"
#include "data/PlayerPrefConstants.h"
#include "data/PreferenceAccessors.h"
#include "data/Tile.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "platform/vision/CameraSources.h"
#include "registration/BarcodeAwardedPopup.h"
#include "registration/RegisterDigitalDropScannerPopup.h"
#include "registration/RegisterTileScannerPopup.h"
#include "registration/TutorialRegisterPopup.h"
#include "roster_api/RosterManager.h"
#include "services/rosterapi/RosterApiModule.h"
#include "tests/account/AccountFixture.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tromo::testing {
namespace {

using namespace platform;
namespace fs = std::filesystem;

const fs::path kContent = TROMO_CONTENT_DIR;
const fs::path kCards = TROMO_CARDS_DIR;

fs::path tempDir() {
    std::string pattern = (fs::temp_directory_path() / "tromo-registration-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

fs::path frontPicture(const std::string& sku) {
    return kContent / "pictures/front" / (sku + ".png");
}

class RegistrationTest : public AccountFixture {
protected:
    explicit RegistrationTest(int goldOneIn = 0) : rosterDir(tempDir()), roster(rosterOptions(goldOneIn)) {
        roster.open(rosterDir, TROMO_CONTENT_DIR);
        rosterServer = std::make_unique<devstack::LoopbackServer>(
            std::vector<devstack::DevstackModule*>{&roster}, rosterDir);
    }
    ~RegistrationTest() override {
        cameraService.reset();
        stopApp();
        rosterServer.reset();
        ENDPOINTS::setBaseAddress("");
        fs::remove_all(rosterDir);
    }
    devstack::RosterApiModule::Options rosterOptions(int goldOneIn) {
        devstack::RosterApiModule::Options o;
        o.keys = [this] { return pool.jwks(); };
        o.issuer = [this] { return pool.issuer(); };
        // 0 never awards the gold mod, 1 awards it to every registration.
        o.goldOneIn = goldOneIn;
        o.randomSeed = 5;
        return o;
    }

    // The app on the stand-ins, signed out, its roster requests going to the roster stand-in.
    void startSignedOut() {
        makeAccount("scan-user", "scan@example.org", "Passw0rd!");
        startApp();
        ENDPOINTS::setBaseAddress(rosterServer->baseUrl() + "/");
        app->http()->addHandler(
            [base = rosterServer->baseUrl()](const HttpRequest& request) -> std::optional<HttpResponse> {
                if (!request.url.starts_with(base))
                    return std::nullopt;
                return LoopbackHttpClient::forward(base, request);
            });
    }
    void signIn() {
        auth().Login("scan@example.org", "Passw0rd!");
        ASSERT_TRUE(app->runUntil([this] { return auth().isAuthenticated(); }, 20));
        ASSERT_TRUE(app->runUntil(
            [] { return !RosterManager::instance->getRosterResult().CognitoUserName.empty(); }, 10));
        ASSERT_TRUE(
            app->runUntil([] { return !WaitingPopup::Instance && !MessagePopup::instanceObject; }, 5));
    }
    // The camera is a file, as `--camera FILE` makes it, paced by the app's clock: whatever picture the
    // file holds when a scanner starts the camera is what the camera sees.
    void installFileCamera(const fs::path& picture) {
        showToCamera(picture);
        auto opened = openCameraSource(cameraFile.string(),
                                       {FramePacing::Clocked, [this] {
                                            return static_cast<double>(app->engine().clock().unscaledTime);
                                        }});
        ASSERT_TRUE(opened.ok());
        camera = std::move(opened).value();
        Services withCamera = services();
        withCamera.camera = camera.get();
        cameraService = std::make_unique<ScopedServices>(withCamera);
    }
    void showToCamera(const fs::path& picture) {
        fs::copy_file(picture, cameraFile, fs::copy_options::overwrite_existing);
    }
    void skipTutorial() { app->preferences().setInt(PlayerPrefConstants::REGISTER_TILE_TUTORIAL, 1); }

    RegisterTileScannerPopup* openScanner() {
        RegisterTileScannerPopup::Create();
        EXPECT_TRUE(
            app->runUntil([] { return RegisterTileScannerPopup::instanceObject.get() != nullptr; }, 3));
        app->step();
        return RegisterTileScannerPopup::instanceObject.get();
    }
    // The decoder reads on its own thread, in real time, while the app's frames run on a virtual clock as
    // fast as they can: waits for what a reading brings give it a millisecond of real time a frame.
    bool runUntilRead(const std::function<bool()>& condition, float maxSeconds = 20) {
        for (float waited = 0; waited < maxSeconds; waited += TestApp::kStep) {
            if (condition())
                return true;
            app->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    // The message popup's title and text, once one shows; empty when none does.
    std::pair<std::string, std::string> shownMessage(float maxSeconds = 20) {
        if (!runUntilRead([] { return MessagePopup::instanceObject.get() != nullptr; }, maxSeconds))
            return {};
        app->step();
        MessagePopup* popup = MessagePopup::instanceObject.get();
        if (!popup)
            return {};
        const bool titled = popup->titleText && popup->titleText->gameObject().activeSelf();
        return {titled ? popup->titleText->text : std::string(), popup->messageText->text};
    }
    bool closeMessage() {
        return app->click("MessagePopup/Panel/CloseButton") &&
               app->runUntil([] { return !MessagePopup::instanceObject; }, 1);
    }
    int countLogged(std::string_view fragment) const {
        return static_cast<int>(
            std::count_if(app->logLines().begin(), app->logLines().end(),
                          [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
    }
    bool scannerClosed(float maxSeconds = 2) {
        return app->runUntil([] { return !RegisterTileScannerPopup::instanceObject; }, maxSeconds);
    }

    fs::path rosterDir;
    fs::path cameraFile = rosterDir / "camera.png";
    devstack::RosterApiModule roster;
    std::unique_ptr<devstack::LoopbackServer> rosterServer;
    std::unique_ptr<CameraSource> camera;
    std::unique_ptr<ScopedServices> cameraService;
};

const std::string kZion = "Zion-Hart_2023-24_S1_LEGENDARY";
const std::string kZionCode = "7100001000";

TEST_F(RegistrationTest, APrintedTileRegistersOnceAndIsRefusedAfterwardsWhileTheScannerKeepsReading) {
    startSignedOut();
    signIn();
    installFileCamera(frontPicture(kZion));
    skipTutorial();

    ASSERT_TRUE(openScanner());
    EXPECT_EQ(shownMessage(), std::make_pair(std::string("SUCCESS!"),
                                             std::string("Zion Hart Tesselon\nREGISTRATION SUCCESSFUL")));
    EXPECT_EQ(countLogged("StartRedeemRegisterTile " + kZionCode), 1);
    ASSERT_TRUE(
        app->runUntil([] { return RosterManager::instance->getRosterResult().Tiles.size() == 1; }, 5));
    // Closing the success message closes the scanner, and its camera with it.
    ASSERT_TRUE(closeMessage());
    EXPECT_TRUE(scannerClosed());
    EXPECT_EQ(camera->status(), CameraStatus::Ended);

    // The same tile again: refused, and the scanner stays behind the message without reading.
    ASSERT_TRUE(openScanner());
    EXPECT_EQ(shownMessage(),
              std::make_pair(std::string("SORRY"), std::string(REGISTER_TILE_MESSAGES::PRE_REGISTERED)));
    const int sent = countLogged("StartRedeemRegisterTile " + kZionCode);
    EXPECT_EQ(sent, 2);
    app->advance(4);
    EXPECT_EQ(countLogged("StartRedeemRegisterTile " + kZionCode), sent);
    ASSERT_TRUE(RegisterTileScannerPopup::instanceObject);

    // Once the message is gone it reads again, a second after its last reading.
    ASSERT_TRUE(closeMessage());
    app->advance(0.5f);
    EXPECT_EQ(countLogged("StartRedeemRegisterTile " + kZionCode), sent);
    EXPECT_EQ(shownMessage().second, REGISTER_TILE_MESSAGES::PRE_REGISTERED);
    EXPECT_EQ(countLogged("StartRedeemRegisterTile " + kZionCode), sent + 1);

    // The back key closes the scanner.
    ASSERT_TRUE(closeMessage());
    app->pressBack();
    EXPECT_TRUE(scannerClosed());
}

TEST_F(RegistrationTest, TwelveCharactersAreAModCodeAndEveryRefusalHasItsText) {
    startSignedOut();
    signIn();
    installFileCamera(kCards / "mod-MVPCARD00001.png");
    skipTutorial();
    struct Case {
        fs::path picture;
        std::string logged;
        int timesSent; // so far, this one included
        std::pair<std::string, std::string> shown;
    };
    const Case cases[] = {
        {kCards / "mod-MVPCARD00001.png",
         "StartRedeemRegisterMod MVPCARD00001",
         1,
         {"SUCCESS!", "MVP MVPCARD00001\nREGISTERED SUCCESSFUL!"}},
        {kCards / "mod-MVPCARD00001.png",
         "StartRedeemRegisterMod MVPCARD00001",
         2,
         {"SORRY", "Mod Already Assigned"}},
        {kCards / "mod-NOSUCHMOD001.png",
         "StartRedeemRegisterMod NOSUCHMOD001",
         1,
         {"SORRY", "This barcode is invalid\nPlease register another Mod Barcode\nContact Support in "
                   "Settings if needed"}},
        {kCards / "tile-7100009999.png",
         "StartRedeemRegisterTile 7100009999",
         1,
         {"SORRY", std::string(REGISTER_TILE_MESSAGES::INVALID)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.filename().string());
        showToCamera(c.picture);
        ASSERT_TRUE(openScanner());
        EXPECT_EQ(shownMessage(), c.shown);
        EXPECT_EQ(countLogged(c.logged), c.timesSent);
        ASSERT_TRUE(closeMessage());
        if (c.shown.first == "SORRY") {
            EXPECT_TRUE(RegisterTileScannerPopup::instanceObject); // a refusal leaves the scanner open
            RegisterTileScannerPopup::instanceObject->Close();
        }
        ASSERT_TRUE(scannerClosed());
    }
    ASSERT_EQ(RosterManager::UnassignedMods().size(), 1u);

    // Only the length decides, counted in characters: eleven and thirteen are tiles, twelve a mod card.
    RegisterTileScannerPopup* scanner = openScanner();
    ASSERT_TRUE(scanner);
    app->advance(0.2f); // reads the card once, refused and left open
    ASSERT_EQ(shownMessage().first, "SORRY");
    const std::pair<std::string, std::string> lengths[] = {
        {"ABCDEFGHIJK", "StartRedeemRegisterTile "},
        {"ABCDEFGHIJKLM", "StartRedeemRegisterTile "},
        {"\xC3\x85"
         "BCDEFGHIJKL",
         "StartRedeemRegisterMod "}, // thirteen bytes, twelve characters
    };
    for (const auto& [code, sentAs] : lengths) {
        scanner->StartRoutine(scanner->OnScan(code));
        EXPECT_EQ(countLogged(sentAs + code), 1) << code;
        ASSERT_TRUE(app->runUntil([] { return !WaitingPopup::Instance; }, 5));
    }
}

TEST_F(RegistrationTest, TheTutorialComesOnceWithAWorkingCameraAndNothingIsReadBehindIt) {
    startSignedOut();
    // Signed out: the scanner says so and closes, without a camera or a tutorial.
    ASSERT_TRUE(openScanner());
    EXPECT_EQ(shownMessage(),
              std::make_pair(std::string(), std::string("Please login to register your Tesselon.")));
    ASSERT_TRUE(closeMessage());
    EXPECT_TRUE(scannerClosed());

    signIn();
    // This run has no camera at all: the message, no tutorial, and the scanner closes.
    ASSERT_TRUE(openScanner());
    EXPECT_EQ(shownMessage(),
              std::make_pair(std::string(), std::string(REGISTER_TILE_MESSAGES::CAMERA_NOT_FOUND)));
    EXPECT_FALSE(app->find<TutorialRegisterPopup>());
    ASSERT_TRUE(closeMessage());
    EXPECT_TRUE(scannerClosed());
    EXPECT_FALSE(app->preferences().hasKey(PlayerPrefConstants::REGISTER_TILE_TUTORIAL));

    // A camera that cannot start (its picture gone) is no camera either.
    installFileCamera(frontPicture(kZion));
    fs::remove(cameraFile);
    ASSERT_TRUE(openScanner());
    EXPECT_EQ(shownMessage().second, REGISTER_TILE_MESSAGES::CAMERA_NOT_FOUND);
    ASSERT_TRUE(closeMessage());
    EXPECT_TRUE(scannerClosed());
    EXPECT_FALSE(app->preferences().hasKey(PlayerPrefConstants::REGISTER_TILE_TUTORIAL));

    // The first opening with a working camera brings the tutorial, and the scanner waits behind it.
    showToCamera(frontPicture(kZion));
    ASSERT_TRUE(openScanner());
    ASSERT_TRUE(app->runUntil([this] { return app->find<TutorialRegisterPopup>() != nullptr; }, 2));
    EXPECT_EQ(app->preferences().getInt(PlayerPrefConstants::REGISTER_TILE_TUTORIAL), 1);
    app->advance(3);
    EXPECT_EQ(countLogged("StartRedeemRegisterTile"), 0);
    ASSERT_TRUE(app->click("TutorialRegisterPopup/Panel/CloseButton"));
    EXPECT_EQ(shownMessage().first, "SUCCESS!");
    ASSERT_TRUE(closeMessage());
    ASSERT_TRUE(scannerClosed());

    // Later openings go straight to reading; the help button still brings the tutorial.
    showToCamera(kCards / "tile-7100009999.png");
    ASSERT_TRUE(openScanner());
    EXPECT_FALSE(app->find<TutorialRegisterPopup>());
    EXPECT_EQ(shownMessage().first, "SORRY");
    ASSERT_TRUE(closeMessage());
    ASSERT_TRUE(app->runUntil([] { return !WaitingPopup::Instance; }, 2));
    ASSERT_TRUE(app->click("RegisterTileScannerPopup/HelpButton"));
    ASSERT_TRUE(app->runUntil([this] { return app->find<TutorialRegisterPopup>() != nullptr; }, 2));

    // Its layout keeps to the screen: matched by height on a screen wider than 9:16, else by width.
    CanvasScaler& scaler = *app->find<TutorialRegisterPopup>()->canvasScaler;
    app->step();
    EXPECT_EQ(scaler.matchWidthOrHeight, 0.0f);
    app->engine().screen().width = 1920;
    app->engine().screen().height = 1080;
    app->step();
    EXPECT_EQ(scaler.matchWidthOrHeight, 1.0f);
}

TEST_F(RegistrationTest, EveryOtherReplyIsASorryThatLeavesTheScannerReading) {
    startSignedOut();
    signIn();
    // A camera looking at a plain grey card: the scanner reads nothing and stays open.
    const fs::path grey = rosterDir / "grey.pgm";
    {
        std::ofstream out(grey, std::ios::binary);
        out << "P5 64 48 255\n" << std::string(64 * 48, '\x80');
    }
    installFileCamera(grey);
    skipTutorial();
    ASSERT_TRUE(openScanner());
    app->advance(2);
    ASSERT_FALSE(MessagePopup::instanceObject);

    const std::string invalid(REGISTER_TILE_MESSAGES::INVALID);
    const std::pair<std::string, std::string> replies[] = {
        {"Pre-registered", std::string(REGISTER_TILE_MESSAGES::PRE_REGISTERED)},
        {"User does not own this tile", invalid},
        {"Invalid Tile", invalid},
        {"Tile Not Found", invalid},
        {"A status nobody planned for", invalid},
        {"", invalid},
    };
    for (const auto& [status, text] : replies) {
        SCOPED_TRACE(status);
        RedeemResult reply;
        reply.Status = status;
        RosterManager::instance->onRedeemSuccess.invoke(reply);
        EXPECT_EQ(shownMessage(), std::make_pair(std::string("SORRY"), text));
        ASSERT_TRUE(closeMessage());
        EXPECT_TRUE(RegisterTileScannerPopup::instanceObject);
    }
    // A success that names neither a tile nor a mod shows nothing and closes nothing.
    RedeemResult bare;
    bare.Status = "Success";
    RosterManager::instance->onRedeemSuccess.invoke(bare);
    app->advance(1);
    EXPECT_FALSE(MessagePopup::instanceObject);
    EXPECT_TRUE(RegisterTileScannerPopup::instanceObject);
}

TEST_F(RegistrationTest, TheDigitalDropScannerOnlyLogsWhatItReads) {
    startSignedOut();
    signIn();
    installFileCamera(frontPicture(kZion));
    RegisterDigitalDropScannerPopup::Create();
    ASSERT_TRUE(runUntilRead(
        [this] { return countLogged("RegisterDigitalDropScannerPopup OnScan " + kZionCode) == 2; }));
    EXPECT_EQ(countLogged("StartRedeem"), 0);
    EXPECT_FALSE(MessagePopup::instanceObject);
    EXPECT_FALSE(app->find<TutorialRegisterPopup>());
    app->pressBack();
    EXPECT_TRUE(app->runUntil([] { return !RegisterDigitalDropScannerPopup::instanceObject; }, 1));
    EXPECT_EQ(camera->status(), CameraStatus::Ended);
}

class GoldRegistrationTest : public RegistrationTest {
protected:
    GoldRegistrationTest() : RegistrationTest(1) {}

    // The award's title, page text and which of its buttons show.
    struct Page {
        std::string title, message;
        bool next = false, ok = false;
        bool operator==(const Page&) const = default;
    };
    std::optional<Page> shownPage() {
        if (!runUntilRead([] { return BarcodeAwardedPopup::instanceObject.get() != nullptr; }))
            return std::nullopt;
        app->step();
        BarcodeAwardedPopup& award = *BarcodeAwardedPopup::instanceObject;
        return Page{award.titleText->text, award.messageText->text, award.nextButtonObject->activeSelf(),
                    award.okButtonObject->activeSelf()};
    }
};

TEST_F(GoldRegistrationTest, AFindTheGoldAwardPagesThroughItsThreePagesAndKeepsTheFirstGoldCopy) {
    startSignedOut();
    signIn();
    installFileCamera(frontPicture(kZion));
    skipTutorial();

    ASSERT_TRUE(openScanner());
    const auto& titles = POPUPTITLE::FIND_THE_GOLD_CONTEST_TITLES;
    const auto& messages = REGISTER_TILE_MESSAGES::FIND_THE_GOLD_CONTEST_MESSAGES;
    EXPECT_EQ(shownPage(), (Page{std::string(titles[0]), std::string(messages[0]), true, false}));
    ASSERT_TRUE(app->click("BarcodeAwardedPopup/Panel/NextButton"));
    EXPECT_EQ(shownPage(), (Page{std::string(titles[1]), std::string(messages[1]), true, false}));
    ASSERT_TRUE(app->click("BarcodeAwardedPopup/Panel/NextButton"));
    EXPECT_EQ(shownPage(), (Page{std::string(titles[2]), std::string(messages[2]), false, true}));
    EXPECT_FALSE(MessagePopup::instanceObject);
    // The first gold copy of a design is the one the roster and the AR view show.
    Tile zion;
    zion.SKU = kZion;
    EXPECT_TRUE(Utils::isFindTheGoldModOutfit(&zion));
    EXPECT_EQ(app->preferences().getString(zion.getSKU()), kZionCode);
    ASSERT_TRUE(app->click("BarcodeAwardedPopup/Panel/OkButton"));
    EXPECT_TRUE(scannerClosed());

    // A design whose gold outfit is already recorded keeps its chosen copy, and still gets the award.
    const std::string avery = "Avery-Brooks_2023-24_S1_ALL-STAR";
    Tile averyTile;
    averyTile.SKU = avery;
    Utils::saveFindTheGoldOutfit(&averyTile, false);
    app->preferences().setString(averyTile.getSKU(), "G-EARLIER-COPY");
    showToCamera(frontPicture(avery));
    ASSERT_TRUE(openScanner());
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(app->preferences().getString(averyTile.getSKU()), "G-EARLIER-COPY");
    EXPECT_FALSE(Utils::isFindTheGoldModOutfit(&averyTile));
    // Closed on an early page by the back key, the award still closes the scanner.
    app->pressBack();
    EXPECT_TRUE(scannerClosed());
}

} // namespace
} // namespace tromo::testing
