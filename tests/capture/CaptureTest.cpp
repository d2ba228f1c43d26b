/*
 * Runs the capture panel, GIF encoder, progress popup and share sheets inside a headless app and
 * checks what the user would see and which files are left. The fixture brings the app to "Login",
 * points the start-up scene's encoder at a still picture, and hangs a recorder on a bare panel.
 * Button presses start and stop recordings while the tests move a virtual clock. Saving runs on a
 * worker thread in real time, so tests that wait for a file mix frame steps with short sleeps.
 * Fake screens and sheets stand in for the platform's and note what reached them.
 */
#include "app/MessagePopup.h"
#include "capture/GifProgressPopup.h"
#include "capture/GifRecorder.h"
#include "capture/Share.h"
#include "data/PlayerPrefConstants.h"
#include "input/DontHideCanvas.h"
#include "platform/gif/GifEncoder.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/share/DesktopShareSheet.h"
#include "platform/share/ScreenCapture.h"
#include "platform/share/ShareServices.h"
#include "platform/share/ShareSheet.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/support/TestApp.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <thread>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::TestApp;
namespace fs = std::filesystem;

namespace {

// Gives an opaque grey picture: every fourth byte is alpha at 255 and the three colour bytes are
// 120.
Picture plain(int width, int height) {
    Picture p = Picture::blank(width, height);
    for (std::size_t i = 0; i < p.rgba.size(); ++i)
        p.rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : 120);
    return p;
}

// Gives the encoder the same picture on every read, already in the 48 x 27 size the fixture sets,
// so a recording can always collect frames.
class StillView final : public GifFrameSource {
public:
    std::optional<Picture> readFrame() override { return plain(48, 27); }
};

// The screen as the front end would read it, noting which canvases were showing when it was read.
class FakeScreen final : public ScreenCapture {
public:
    // The list is cleared on every call, so it describes the latest capture alone. The picture is
    // wider than the 1920 limit on purpose, which makes the shared file show whether scaling took
    // place.
    Operation<Picture> captureScreen() override {
        shownCanvases.clear();
        for (Canvas* canvas : Engine::current().FindObjectsOfType<Canvas>())
            shownCanvases.push_back(canvas->gameObject().name());
        return Operation<Picture>::succeeded(plain(2400, 1080));
    }
    std::vector<std::string> shownCanvases;
};

// Keeps everything offered for sharing and reports success from within the call, so a test can
// look at the result without waiting for a real sheet.
class FakeSheet final : public ShareSheet {
public:
    void share(const ShareContent& content, std::function<void(std::string, std::string)> onResult) override {
        shared.push_back(content);
        if (onResult)
            onResult("Succeeded", "test");
    }
    std::vector<ShareContent> shared;
};

// Reads only the JPEG header, which is enough for the size, and decodes no pixels. A file that
// cannot be opened gives 0 x 0, which fails the comparison in the test instead of crashing it.
std::pair<int, int> jpegSize(const fs::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {0, 0};
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    const std::pair<int, int> size{static_cast<int>(jpeg.image_width), static_cast<int>(jpeg.image_height)};
    jpeg_destroy_decompress(&jpeg);
    std::fclose(file);
    return size;
}

// An app past start-up on "Login", with the GIF encoder of the start-up scene recording a still view into a
// folder of its own, and a capture panel built the way the AR screens carry it.
struct Capture : ::testing::Test {
    // The app is made without launching so that the preference is stored before start-up can read
    // it; launching then follows by hand.
    Capture() {
        TestApp::Options options;
        options.launch = false;
        app = std::make_unique<TestApp>(options);
        app->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
        app->host().launch();
        EXPECT_TRUE(app->runUntilScene("Login"));
        folder = app->dataDir() / "gifs";
        encoder = GifEncoder::instance.get();
        // A missing encoder is tolerated here because a constructor cannot end the test; the tests
        // that record assert it first.
        if (encoder) {
            encoder->saveFolder = folder.string();
            encoder->width = 48;
            encoder->height = 27;
            encoder->setFrameSource(view);
        }
        GameObject& panel = GameObject::Create("CapturePanel", nullptr, TransformKind::Rect);
        GameObject& caption = GameObject::Create("Caption", &panel, TransformKind::Rect);
        GameObject& time = GameObject::Create("Time", &panel, TransformKind::Rect);
        recorder = &panel.AddComponent<GifRecorder>();
        recorder->recordButtonText = &caption.AddComponent<Text>();
        recorder->recordTimeText = &time.AddComponent<Text>();
        // One frame passes with the text fields already connected, before a test presses anything
        // on the panel.
        app->step();
    }

    // A failed ASSERT leaves only this helper, not the calling test, which goes on to use the
    // popup.
    void waitForPopup() {
        ASSERT_TRUE(app->runUntil([] { return GifProgressPopup::instance.get() != nullptr; }, 5));
    }

    // Members are destroyed in reverse order, so the app goes last, after the fixture has dropped
    // its share of the view. The encoder and recorder are plain pointers to objects living in the
    // app and must not be used once it is gone.
    std::unique_ptr<TestApp> app;
    fs::path folder;
    GifEncoder* encoder = nullptr;
    std::shared_ptr<StillView> view = std::make_shared<StillView>();
    GifRecorder* recorder = nullptr;
};

} // namespace

// The clock is taken to 14.9 s and then 15.1 s, one check on either side of the limit, with no
// second press to stop the recording.
TEST_F(Capture, RecordingLeftRunningStopsByItselfAfterFifteenSeconds) {
    ASSERT_NE(encoder, nullptr);
    recorder->RecordButtonPressed();
    EXPECT_TRUE(encoder->isRecording());
    EXPECT_EQ(recorder->recordButtonText->text, "Recording");
    app->advance(14.9f);
    EXPECT_TRUE(encoder->isRecording());
    EXPECT_EQ(recorder->recordTimeText->text.substr(0, 3), "14:");
    app->advance(0.2f);
    EXPECT_FALSE(encoder->isRecording());
    // The stop falls on a frame at or just past 15 s, so the last hundredths digit depends on the
    // frame step and is left out of the comparison.
    EXPECT_EQ(recorder->recordTimeText->text.substr(0, 4), "15:0");
    EXPECT_FALSE(recorder->recordTimeText->gameObject().activeSelf());
    EXPECT_EQ(recorder->recordButtonText->text, "Saving...");
    waitForPopup();
    EXPECT_EQ(GifProgressPopup::instance->messageText->text, "SAVING ANIMATED GIF\nPLEASE WAIT");
}

// The text is whole seconds, a colon and hundredths, so 3.5 s reads "03:50". The file name carries
// the current time, so only its prefix and its length can be fixed here.
TEST(CaptureTimeText, SecondsAndHundredths) {
    EXPECT_EQ(GifRecorder::timeText(3.5f), "03:50");
    EXPECT_EQ(GifRecorder::timeText(15.0f), "15:00");
    EXPECT_EQ(GifRecorder::gifFileName().rfind("TromoHVL_", 0), 0u);
    EXPECT_EQ(GifRecorder::gifFileName().size(), std::string("TromoHVL_2021-12-24-18-05-09").size());
}

TEST_F(Capture, SaveProgressMovesTheBarIntoItsLastThreeQuarters) {
    GifProgressPopup::Create("m", {});
    waitForPopup();
    GifProgressPopup* popup = GifProgressPopup::instance.get();
    Slider* bar = popup->progressSlider.get();
    ASSERT_NE(bar, nullptr);
    // After one second the start-up animation is still under way, somewhere between nothing and
    // its quarter share of the bar.
    app->advance(1.0f);
    EXPECT_GT(bar->value(), 0.0f);
    EXPECT_LT(bar->value(), GifProgressPopup::INIT_PROGRESS);
    // The running start-up animation jumps to its end, then the bar heads for 0.25 + 0.75 x 0.4.
    popup->setProgress(0.4f, 0.5f);
    // The jump to 0.25 happens within setProgress itself, as no frame has passed yet.
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
    app->advance(0.25f);
    // Half of the 0.5 s has gone, so an even movement from 0.25 to 0.55 would stand at 0.40; the
    // wide bounds leave room for easing.
    EXPECT_GT(bar->value(), 0.3f);
    EXPECT_LT(bar->value(), 0.5f);
    app->advance(0.3f);
    // 0.25 s and 0.3 s together exceed the 0.5 s duration, so the bar has arrived and the label
    // shows the same value as a percentage.
    EXPECT_NEAR(bar->value(), 0.55f, 1e-5f);
    EXPECT_EQ(popup->progressNumberText->text, "55%");
}

TEST_F(Capture, SavedGifIsOfferedForSharingAndCancelLeavesNoFile) {
    ASSERT_NE(encoder, nullptr);
    FakeSheet sheet;
    // The services are installed for this scope only. No screen capture is given, since sharing a
    // GIF takes a file that is already written.
    ScopedShareServices installed({&sheet, nullptr, app->dataDir()});

    // A save that finishes offers the file.
    recorder->RecordButtonPressed();
    app->advance(1.0f);
    recorder->RecordButtonPressed();
    waitForPopup();
    // This reference turns false once the popup is destroyed, which is how the test later sees
    // that sharing closed it.
    Ref<GifProgressPopup> popup = GifProgressPopup::instance;
    // Each round gives the app a frame and the worker 2 ms of real time. The limit of 2000 rounds,
    // at least 4 s, makes a save that never finishes fail rather than hang.
    for (int i = 0; i < 2000 && !popup->sharePressed; ++i) {
        app->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(popup->sharePressed);
    EXPECT_EQ(popup->messageText->text, "DO YOU WANT TO SHARE?");
    popup->onShareButtonPressed();
    app->step(3);
    ASSERT_EQ(sheet.shared.size(), 1u);
    EXPECT_EQ(fs::path(sheet.shared[0].filePath).extension(), ".gif");
    EXPECT_TRUE(fs::exists(sheet.shared[0].filePath));
    EXPECT_EQ(sheet.shared[0].text, "Tap this link to join me in Tromo HVL");
    EXPECT_FALSE(popup); // sharing closed it
    EXPECT_EQ(recorder->recordButtonText->text, "Record");
    // The first GIF is removed so that the check for an empty folder at the end speaks only of the
    // cancelled recording.
    fs::remove_all(folder);

    // A cancelled one leaves nothing behind and offers nothing.
    recorder->RecordButtonPressed();
    app->advance(1.0f);
    recorder->RecordButtonPressed();
    waitForPopup();
    GifProgressPopup::instance->onCancelPressed();
    // There is no event to wait for after a cancel, so fifty frames and at least 100 ms let the
    // worker wind up, and would let a wrongly kept file or share offer appear.
    for (int i = 0; i < 50; ++i) {
        app->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(GifProgressPopup::instance.get(), nullptr);
    EXPECT_EQ(recorder->recordButtonText->text, "Record");
    EXPECT_EQ(encoder->frameCount(), 0u);
    // Both outcomes count as clean: the folder may never have been made again, or may be there
    // with nothing in it.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
    // The one share counted is still that of the first recording.
    EXPECT_EQ(sheet.shared.size(), 1u);
}

TEST_F(Capture, ASaveThatCannotBeWrittenEndsTheWaitWithAMessage) {
    ASSERT_NE(encoder, nullptr);
    // A view that never has a picture: the recording holds no frame, and no GIF can be written of it.
    struct NoView final : GifFrameSource {
        std::optional<Picture> readFrame() override { return std::nullopt; }
    };
    const auto none = std::make_shared<NoView>();
    // This replaces the fixture's still view; the local pointer keeps the empty source alive for
    // the whole test.
    encoder->setFrameSource(none);
    recorder->RecordButtonPressed();
    app->advance(1.0f);
    recorder->RecordButtonPressed();
    waitForPopup();
    // The file is written on a worker thread, in real time: frames go by until it has given up.
    for (int i = 0; i < 2000 && GifProgressPopup::instance; ++i) {
        app->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(GifProgressPopup::instance.get(), nullptr)
        << "the progress popup does not wait for a file that never comes";
    ASSERT_TRUE(app->runUntil([&] { return app->find<MessagePopup>() != nullptr; }, 5));
    EXPECT_EQ(app->find<MessagePopup>()->messageText->text, "The GIF could not be saved.");
    EXPECT_EQ(recorder->recordButtonText->text, "Record");
}

// The longer side is brought down to the limit and the other follows: 4032 x 3024 becomes 1920 x
// 1440, while 1080 x 1920 already fits and is unchanged. For 2400 x 1080 exact arithmetic gives
// 864, but the expected 863 reflects a floating-point result just below it with its fraction cut
// off, not rounded.
TEST(CaptureScaleTexture, SizesKeepTheShapeWithinTheLimit) {
    struct Case {
        int w, h, outW, outH;
    };
    for (const Case c : {Case{4032, 3024, 1920, 1440}, Case{1080, 1920, 1080, 1920},
                         Case{1440, 2560, 1080, 1920}, Case{2400, 1080, 1920, 863}}) {
        const Picture scaled = Utils::Share::ScaleTexture(Picture::blank(c.w, c.h), 1920);
        EXPECT_EQ(scaled.width, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(scaled.height, c.outH) << c.w << "x" << c.h;
    }
    const Picture source = plain(10, 4);
    // A limit of zero means no limit, so the width stays at 10.
    EXPECT_EQ(Utils::Share::ScaleTexture(source, 0).width, 10);
    EXPECT_EQ(Utils::Share::ScaleTexture(source, 4).rgba.size(), 4u * 1 * 4); // 4 x 1.6 cuts to 4 x 1
}

TEST_F(Capture, ScreenshotHidesTheUiButKeepsMarkedCanvasesAndRestoresIt) {
    FakeScreen screen;
    FakeSheet sheet;
    ScopedShareServices installed({&sheet, &screen, app->dataDir()});
    GameObject& hud = GameObject::Create("Hud", nullptr, TransformKind::Rect);
    hud.AddComponent<Canvas>();
    GameObject& watermark = GameObject::Create("Watermark", nullptr, TransformKind::Rect);
    watermark.AddComponent<Canvas>();
    watermark.AddComponent<DontHideCanvas>();
    app->step();

    // The panel's buttons slide for 0.2 s; the screenshot is asked for once they have settled.
    recorder->onShowButtonClicked();
    // This request comes while the buttons are still sliding and must be ignored; the empty sheet
    // two frames later shows it.
    recorder->ShareScreenshotClicked();
    app->step(2);
    EXPECT_TRUE(sheet.shared.empty());
    app->advance(0.3f);
    recorder->ShareScreenshotClicked();
    // Hiding the canvases, reading the screen, writing the file and showing the canvases again are
    // spread over frames, so several are stepped before checking.
    app->step(4);

    EXPECT_NE(std::find(screen.shownCanvases.begin(), screen.shownCanvases.end(), "Watermark"),
              screen.shownCanvases.end());
    EXPECT_EQ(std::find(screen.shownCanvases.begin(), screen.shownCanvases.end(), "Hud"),
              screen.shownCanvases.end());
    ASSERT_EQ(sheet.shared.size(), 1u);
    const fs::path shot = app->dataDir() / "TromoHVL.jpg";
    EXPECT_EQ(sheet.shared[0].filePath, shot.string());
    EXPECT_EQ(sheet.shared[0].subject, "Tromo HVL");
    // The fake screen's 2400 x 1080 passes through the same scaling as in the size test above,
    // giving 1920 x 863.
    EXPECT_EQ(jpegSize(shot), (std::pair<int, int>{1920, 863}));
    EXPECT_TRUE(hud.activeSelf());
    EXPECT_TRUE(watermark.activeSelf());
    EXPECT_TRUE(app->logged("Share result: Succeeded, selected app: test"));
}

TEST_F(Capture, DesktopSheetOpensTheFilesFolderAndCopiesItsPath) {
    const fs::path file = app->dataDir() / "shared" / "clip.gif";
    fs::create_directories(file.parent_path());
    // The six-byte GIF signature is enough, as the sheet hands over the path and does not need a
    // playable file.
    std::ofstream(file) << "GIF89a";
    DesktopShareSheet sheet(app->device());
    std::vector<std::string> results;
    sheet.share({file.string(), "s", "t", "x", "u"},
                [&](std::string result, std::string) { results.push_back(result); });
    EXPECT_EQ(app->device().clipboard(), file.string());
    // Links are only web and mail addresses; the folder goes to the file manager by its own call.
    EXPECT_TRUE(app->device().openedUrls.empty());
    ASSERT_FALSE(app->device().openedFolders.empty());
    EXPECT_EQ(app->device().openedFolders.back(), file.parent_path());
    // A file that does not exist is reported as failed and must leave the clipboard holding the
    // earlier path.
    sheet.share({(app->dataDir() / "missing.gif").string(), "s", "t", "x", "u"},
                [&](std::string result, std::string) { results.push_back(result); });
    EXPECT_EQ(results, (std::vector<std::string>{"Succeeded", "Failed"}));
    EXPECT_EQ(app->device().clipboard(), file.string());
}

TEST_F(Capture, ButtonsSlideBackInAfterThreeSecondsUnlessRecording) {
    ASSERT_NE(encoder, nullptr);
    recorder->onShowButtonClicked();
    EXPECT_TRUE(recorder->isShowButtons());
    EXPECT_TRUE(recorder->isTweening);
    recorder->onShowButtonClicked(); // ignored while sliding
    EXPECT_TRUE(recorder->isShowButtons());
    // At 3.0 s the slide out has long ended but the buttons have not yet gone back; the following
    // half second takes them past that point.
    app->advance(3.0f);
    EXPECT_FALSE(recorder->isTweening);
    EXPECT_TRUE(recorder->isShowButtons());
    app->advance(0.5f);
    EXPECT_FALSE(recorder->isShowButtons());

    // Presses are ignored during a slide, so the slide back gets time to end before the next one,
    // and the slide out likewise before recording starts.
    app->advance(0.5f);
    recorder->onShowButtonClicked();
    app->advance(0.3f);
    recorder->RecordButtonPressed();
    // Four seconds is longer than the idle time that hid the buttons before, yet well below the 15
    // s at which the recording would stop itself.
    app->advance(4.0f);
    EXPECT_TRUE(recorder->isShowButtons());
    EXPECT_TRUE(encoder->isRecording());
}
