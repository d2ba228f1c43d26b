/*
 * Covers the way from pictures to a GIF on disk: writing a list of frames, cancelling a write,
 * fitting a picture into another shape, and the component that records a view and saves it. The
 * written files are read back with a separate reader, so size, frame count and delays are checked
 * from the file itself. The component tests step an app by hand, because recording follows virtual
 * time while saving takes real time.
 */
#include "platform/gif/GifEncoder.h"

#include "platform/gif/GifFileWriter.h"
#include "tests/support/ReadGif.h"
#include "tests/support/TestApp.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace tromo::platform;
using tromo::testing::ReadGif;
using tromo::testing::readGif;
using tromo::testing::TestApp;
namespace fs = std::filesystem;

namespace {

// A picture whose colours change with `seed`, so every frame differs from the last.
Picture gradient(int width, int height, int seed) {
    Picture p = Picture::blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.pixel(x, y);
            // Red grows to the right and green downwards. At width 40 the last column gives 39 *
            // 255 / 40 = 248, so the value stays inside a byte.
            px[0] = static_cast<std::uint8_t>(x * 255 / width);
            px[1] = static_cast<std::uint8_t>(y * 255 / height);
            // The cast wraps modulo 256: seed 7 gives 259, stored as 3. As 37 is odd, 256 seeds in
            // a row give 256 different blues.
            px[2] = static_cast<std::uint8_t>(seed * 37);
            px[3] = 255;
        }
    return p;
}

// Owns a fresh folder for one test and deletes it with its contents on destruction. The process id
// separates runs and the counter separates folders within a run, so a check for an empty folder
// sees this test's files alone.
struct TempDir {
    TempDir()
        : path(fs::temp_directory_path() /
               ("gif-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))) {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
    static inline int counter = 0;
};

// A camera view the test paints: each read gives the next picture.
class CountingView final : public GifFrameSource {
public:
    // The read count doubles as the seed, so successive pictures differ in blue, and the tests can
    // see how often the view was asked.
    std::optional<Picture> readFrame() override { return gradient(64, 36, reads++); }
    int reads = 0;
};

} // namespace

TEST(GifFile, WrittenFileReadsBackWithItsFramesAndDelays) {
    TempDir dir;
    std::vector<Picture> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(gradient(40, 30, i));
    std::vector<float> progress;
    GifFileSettings settings;
    settings.threads = 3;
    const auto written = writeGifFile((dir.path / "a.gif").string(), frames, settings,
                                      [&](float p) { progress.push_back(p); });
    ASSERT_TRUE(written.ok()) << written.error().describe();

    const ReadGif gif = readGif(dir.path / "a.gif");
    EXPECT_EQ(gif.width, 40);
    EXPECT_EQ(gif.height, 30);
    EXPECT_EQ(gif.frames, 6);
    // 15 a second in whole hundredths: 7, 6, 7 repeating, 20 hundredths every three frames.
    EXPECT_EQ(gif.delays, (std::vector<int>{7, 6, 7, 7, 6, 7}));
    EXPECT_TRUE(gif.loops);
    // One progress report for each of the six frames, ending at exactly 1.
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_FALSE(fs::exists(dir.path / "a.gif.part"));
}

TEST(GifFile, CancelledWriteLeavesNoFile) {
    TempDir dir;
    std::vector<Picture> frames(4, gradient(40, 30, 1));
    std::atomic<bool> cancel{false};
    // The first progress call sets the flag, so the cancellation arrives while the write is under
    // way and not before it starts.
    const auto written =
        writeGifFile((dir.path / "b.gif").string(), frames, {}, [&](float) { cancel = true; }, &cancel);
    EXPECT_FALSE(written.ok());
    // An empty folder rules out a leftover partial file as well as the finished one.
    EXPECT_TRUE(fs::is_empty(dir.path));
}

// The worker runs on the wall clock while the app's frames run on a virtual one: frames until `done`, a
// few milliseconds of real time apart.
bool stepUntil(TestApp& app, const std::function<bool()>& done) {
    // 4000 rounds of 5 ms give a save at least 20 seconds of real time before the wait is given
    // up.
    for (int i = 0; i < 4000 && !done(); ++i) {
        app.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// A camera view of another shape than the recording keeps its own: a 4:3 picture in a 16:9 frame stands
// between black bars instead of being stretched.
TEST(Picture, FittingKeepsTheShapeBetweenBars) {
    Picture camera = Picture::blank(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* px = camera.pixel(x, y);
            px[x < 4 ? 2 : 0] = 255; // a blue left edge on red
            px[3] = 255;
        }
    // Height is the limit: 27 / 30 = 0.9, so the width 40 becomes 36. The 12 columns left over
    // make a bar of 6 on each side, and the picture covers columns 6 to 41.
    const Picture frame = camera.fitted(48, 27);
    ASSERT_EQ(frame.width, 48);
    ASSERT_EQ(frame.height, 27);
    const auto at = [&](int x, int y) {
        const std::uint8_t* px = frame.pixel(x, y);
        return std::array<int, 4>{px[0], px[1], px[2], px[3]};
    };
    EXPECT_EQ(at(2, 13), (std::array<int, 4>{0, 0, 0, 255})) << "the left bar";
    EXPECT_EQ(at(45, 13), (std::array<int, 4>{0, 0, 0, 255})) << "the right bar";
    EXPECT_EQ(at(7, 13)[2], 255) << "the picture starts after a 6-pixel bar, its blue edge 3 pixels wide";
    EXPECT_EQ(at(24, 0)[0], 255) << "and fills the frame's height";
    EXPECT_EQ(at(24, 26)[0], 255);
}

// Builds an app without launching it, then a small encoder that reads from the counting view. The
// app has to exist before the game object is created in it.
struct Encoder : ::testing::Test {
    Encoder() {
        TestApp::Options options;
        options.launch = false;
        app = std::make_unique<TestApp>(options);
        encoder = &GameObject::Create("GifEncoder").AddComponent<GifEncoder>();
        encoder->width = 32;
        encoder->height = 18;
        encoder->bufferSeconds = 2;
        encoder->saveFolder = dir.path.string();
        encoder->setFrameSource(view);
    }
    // Members are destroyed in reverse order, so the folder is declared first to outlast the app
    // and whatever still writes into it.
    TempDir dir;
    std::unique_ptr<TestApp> app;
    std::shared_ptr<CountingView> view = std::make_shared<CountingView>();
    GifEncoder* encoder = nullptr;
};

TEST_F(Encoder, KeepsTheLastFramesAtItsFrameRateAndSavesThemOnTheMainThread) {
    encoder->startRecording({}, {}, AutoClear::Yes);
    app->advance(3.0f); // more than the 2 s buffer
    // The 2 s buffer at 15 frames a second holds 30 frames. The view was read about 45 times in 3
    // s, so the oldest frames were dropped.
    EXPECT_EQ(encoder->frameCount(), 30u);
    EXPECT_GE(view->reads, 45);

    std::vector<float> progress;
    std::string savedPath;
    bool preprocessed = false;
    encoder->stopAndSave([&] { preprocessed = true; }, [&](int, float p) { progress.push_back(p); },
                         [&](int, std::string path) { savedPath = std::move(path); }, "clip");
    // No frame has been stepped since the call, so the preprocessing callback has to run before
    // stopAndSave returns, unlike the saved callback.
    EXPECT_TRUE(preprocessed);
    EXPECT_FALSE(encoder->isRecording());
    // Nothing is reported until a frame of the main thread delivers it.
    EXPECT_TRUE(savedPath.empty());
    ASSERT_TRUE(stepUntil(*app, [&] { return !savedPath.empty(); }))
        << encoder->lastFailure().value_or(Error{}).describe();
    EXPECT_EQ(savedPath, (dir.path / "clip.gif").string());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    const ReadGif gif = readGif(savedPath);
    EXPECT_EQ(gif.frames, 30);
    EXPECT_EQ(gif.width, 32);
    EXPECT_EQ(gif.delays.size(), 30u);
}

TEST_F(Encoder, WithoutAutoClearStopsWhenTheBufferIsFull) {
    int atMax = 0;
    encoder->startRecording(
        {}, [&] { ++atMax; }, AutoClear::No);
    app->advance(3.0f);
    EXPECT_FALSE(encoder->isRecording());
    // The callback fires once, although the app runs a further second after the buffer fills.
    EXPECT_EQ(atMax, 1);
    EXPECT_EQ(encoder->frameCount(), 30u);
}

TEST_F(Encoder, DiscardAbandonsASaveInProgress) {
    encoder->startRecording({}, {}, AutoClear::Yes);
    app->advance(1.0f);
    bool saved = false;
    encoder->stopAndSave(
        {}, {}, [&](int, std::string) { saved = true; }, "dropped");
    // No frame runs between the save and the discard, so the saved callback has had no chance to
    // be delivered. The second stepped afterwards would bring out a late one.
    encoder->discard();
    app->advance(1.0f);
    EXPECT_FALSE(saved);
    EXPECT_EQ(encoder->frameCount(), 0u);
    EXPECT_TRUE(fs::is_empty(dir.path));
}
