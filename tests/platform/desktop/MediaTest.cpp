// The desktop edition's media and window: clips made by tromo-clip's maker decoded on the desktop, the
// intro playing its clip offscreen, a clip that cannot be opened, resizing and the frame-time overlay.

#include "app/IntroManager.h"
#include "audio/AudioManager.h"
#include "data/PlayerPrefConstants.h"
#include "platform/desktop/DesktopAudio.h"
#include "platform/desktop/DesktopVideoDecoder.h"
#include "platform/desktop/FrameTimeOverlay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoPlayer.h"
#include "tests/support/OffscreenDesktopApp.h"
#include "tools/ClipMaker.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

using namespace tromo;
using namespace tromo::platform;

namespace {

// A folder of its own under the temporary folder, removed with the test.
struct TempFolder {
    // The tests hand this path to the decoder as its root, and clip sources such as
    // "video/test.mp4" are relative to it.
    std::filesystem::path path;
    // The process id in the name keeps two test runs at the same time out of each other's folder.
    explicit TempFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("tromo-media-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path / "video");
    }
    ~TempFolder() {
        // With an error code remove_all reports a failure instead of throwing one, which would end
        // the program from inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Lines the app logs while it lives.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        // The sink holds `this`, so the object must stay where it was made for as long as the sink
        // is set.
        Log::setSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // An empty sink is set here, not the one before it: when a LogLines inside another's lifetime
    // ends, the outer one is not put back.
    ~LogLines() { Log::setSink({}); }
    bool has(std::string_view part) const {
        for (const auto& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// The description is filled from facts measured on the file, so the decoder is opened with numbers
// that are true of it. The source is a path relative to the decoder's folder.
VideoClip describedClip(const tools::ClipFacts& facts, std::string source) {
    VideoClip clip;
    clip.name = "Test Clip";
    clip.width = facts.width;
    clip.height = facts.height;
    clip.frameRate = facts.frameRate;
    clip.frameCount = facts.frameCount;
    clip.source = std::move(source);
    return clip;
}

// Mean of the absolute differences of two pictures' bytes.
double meanDifference(const VideoFrame& a, const VideoFrame& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb->size(); ++i)
        sum += std::abs(int((*a.rgb)[i]) - int((*b.rgb)[i]));
    return sum / static_cast<double>(a.rgb->size());
}

// The RGB colour of a decoded picture at (x, y) from its top-left corner.
SDL_Color pixelOf(const TexturePixels& p, int x, int y) {
    // Rows follow each other without padding at three bytes a pixel, so in a picture 160 wide the
    // pixel (2, 1) starts at byte (160 + 2) * 3 = 486. A one-channel picture cannot be read this
    // way.
    const std::uint8_t* at = p.data + (static_cast<std::size_t>(y) * p.width + x) * 3;
    return {at[0], at[1], at[2], 255};
}

SDL_Color pixelOf(const SDL_Surface* s, int x, int y) {
    // Surface rows are `pitch` bytes apart, which may be more than width * 4, so the row step must
    // not be worked out from the width. Pixels are taken as four bytes in the order red, green,
    // blue, alpha.
    const auto* at = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {at[0], at[1], at[2], at[3]};
}

// Each colour channel must be within the tolerance by itself, the limit included; alpha is not
// compared.
bool near(SDL_Color a, SDL_Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace

TEST(VideoClips, AMadeClipDecodesWithItsSizeRateAndFrameCountAndItsFramesChange) {
    TempFolder folder("made");
    tools::ClipPlan plan;
    plan.title = "TEST";
    plan.width = 160;
    plan.height = 240;
    plan.frameRate = 12;
    plan.frameCount = 36;
    const auto made = tools::makeClip(plan, folder.path / "video/test.mp4");
    ASSERT_TRUE(made.ok()) << made.error().describe();
    EXPECT_EQ(made->width, 160);
    EXPECT_EQ(made->height, 240);
    EXPECT_DOUBLE_EQ(made->frameRate, 12);
    EXPECT_EQ(made->frameCount, 36);

    // Here a request waits for its picture, so the indices below can be expected exactly. The
    // decoder without waiting, further down, may answer with an earlier one.
    DesktopVideoDecoder decoder(folder.path, WaitForFrames::Yes);
    auto stream = decoder.open(describedClip(*made, "video/test.mp4"));
    ASSERT_TRUE(stream.ok()) << stream.error().describe();
    const auto first = (*stream)->frame(0);
    const auto middle = (*stream)->frame(18);
    const auto last = (*stream)->frame(35);
    ASSERT_TRUE(first && middle && last);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(middle->index, 18);
    EXPECT_EQ(last->index, 35);
    EXPECT_EQ(middle->width, 160);
    EXPECT_EQ(middle->height, 240);
    EXPECT_GT(meanDifference(*first, *middle), 1.0) << "the ball has moved and the bar has grown";
    EXPECT_GT(meanDifference(*middle, *last), 1.0);
    const auto past = (*stream)->frame(50);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->index, 35) << "past the end of the file its last picture stays";
    const auto again = (*stream)->frame(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->index, 0) << "going back decodes from the start again";
    // The picture has 160 * 240 * 3 = 115200 bytes, so a mean below 0.01 allows a total difference
    // under 1152: practically the same picture.
    EXPECT_LT(meanDifference(*first, *again), 0.01);
    // Kept as the reference for frame 30 of the decoder that does not wait.
    const auto thirty = (*stream)->frame(30);
    ASSERT_TRUE(thirty);

    // In real time a player never waits: it gets the newest picture ready, and soon the one it asked for,
    // the frames between stepped over.
    DesktopVideoDecoder realTime(folder.path, WaitForFrames::No);
    auto live = realTime.open(describedClip(*made, "video/test.mp4"));
    ASSERT_TRUE(live.ok()) << live.error().describe();
    auto caught = (*live)->frame(30);
    ASSERT_TRUE(caught) << "the first picture is ready from the start";
    // At most 500 tries 10 ms apart, about five seconds, so a decoder that never catches up fails
    // the test instead of hanging it. The assertion in the loop also protects the loop's own
    // condition from an empty picture.
    for (int i = 0; i < 500 && caught->index != 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        caught = (*live)->frame(30);
        ASSERT_TRUE(caught);
    }
    EXPECT_EQ(caught->index, 30);
    // The index alone would not show that the pictures stepped over left the decoding intact, so
    // the picture itself is compared too.
    EXPECT_LT(meanDifference(*caught, *thirty), 0.01);
}

// The catalogue describes every clip as its file really is, and the files stay small.
TEST(VideoClips, EveryClipOfTheCatalogueIsDescribedAsItsFileDecodes) {
    const std::filesystem::path content = TROMO_CONTENT_DIR;
    const auto catalogue = nlohmann::json::parse(std::ifstream(content / "catalog.json"));
    int clips = 0;
    for (const auto& entry : catalogue["entries"]) {
        if (entry["kind"] != "video")
            continue;
        // Counted so that the check after the loop fails if the catalogue yields too few videos;
        // with none, the loop would otherwise pass without checking anything.
        ++clips;
        const std::filesystem::path description = content / entry["path"].get<std::string>();
        const auto clip = nlohmann::json::parse(std::ifstream(description));
        // The catalogue's path starts at the content folder, but the file named in a clip's
        // description starts at the folder of that description.
        const auto file = description.parent_path() / clip["file"].get<std::string>();
        SCOPED_TRACE(file.string());
        const auto facts = tools::readClipFacts(file);
        ASSERT_TRUE(facts.ok()) << facts.error().describe();
        EXPECT_EQ(clip["width"], facts->width);
        EXPECT_EQ(clip["height"], facts->height);
        EXPECT_EQ(clip["frameCount"], facts->frameCount);
        EXPECT_DOUBLE_EQ(clip["frameRate"].get<double>(), facts->frameRate);
        EXPECT_LT(std::filesystem::file_size(file), 400u * 1024u);
    }
    EXPECT_GE(clips, 5) << "the intro, the loading loop, two rules videos and a tile's video";
}

// GoogleTest builds a new fixture for each test, so every test here starts with an app and window
// of its own.
struct OffscreenMedia : ::testing::Test, tromo::testing::OffscreenDesktopApp {
    OffscreenMedia() : OffscreenDesktopApp("media") {}
};

TEST_F(OffscreenMedia, TheIntroPlaysItsClipOnScreenToTheEndAndMovesOn) {
    ASSERT_TRUE(window->isOpen()) << window->error();
    LogLines log;
    host->launch();
    IntroManager* intro = nullptr;
    ASSERT_TRUE(framesUntil([&] {
        // The manager found here is kept in the outer variable and used after the wait. A frame
        // without a manager, a player or playback counts as not ready yet.
        intro = host->engine().FindObjectOfType<IntroManager>();
        return intro && intro->videoPlayer && intro->videoPlayer->isPlaying();
    }));
    const long playedFrom = intro->videoPlayer->frame();
    frames(45);
    ASSERT_TRUE(intro->videoRT);
    // This holds a pointer to the texture's pixels, not a copy of them, so they are sampled before
    // the further frames are run below. Afterwards only its version number is read.
    const auto shown = intro->videoRT->pixels();
    ASSERT_TRUE(shown) << "the clip's pictures reach its texture";
    EXPECT_EQ(shown->width, intro->videoPlayer->clip->width);
    EXPECT_GT(intro->videoPlayer->frame(), playedFrom);

    // The screen shows the texture's picture, scaled to the canvas: sample a grid over both.
    SDL_Surface* shot = this->shot("intro.png");
    ASSERT_NE(shot, nullptr);
    window->saveScreenshot(std::filesystem::current_path() / "intro-clip.png"); // kept beside the test
    int matching = 0, samples = 0;
    // Fifteen rows of eight points make 120 samples, all off the edges, and at least 108 of them
    // must match.
    for (int gy = 1; gy < 16; ++gy) {
        for (int gx = 1; gx < 9; ++gx) {
            ++samples;
            // The same fractions of width and height are taken in both pictures, so their sizes
            // may differ as long as the clip fills the whole canvas.
            const SDL_Color onScreen = pixelOf(shot, shot->w * gx / 9, shot->h * gy / 16);
            const SDL_Color inClip = pixelOf(*shown, shown->width * gx / 9, shown->height * gy / 16);
            matching += near(onScreen, inClip, 24) ? 1 : 0;
        }
    }
    SDL_FreeSurface(shot);
    EXPECT_GE(matching, samples * 9 / 10) << matching << " of " << samples << " samples match the clip";

    const auto earlier = shown->version;
    frames(15);
    ASSERT_TRUE(intro->videoRT->pixels());
    EXPECT_NE(intro->videoRT->pixels()->version, earlier) << "the picture follows the clip";

    ASSERT_TRUE(framesUntil([&] { return log.has("intro videoLoopPointReached"); }, 400));
    ASSERT_TRUE(framesUntil(
        [&] {
            Scene* scene = host->engine().activeScene();
            return scene && scene->name() != "Intro";
        },
        300));
    // A clip that fails to open also reports its loop point and lets the intro move on, as the
    // next test shows, so the two waits above do not prove by themselves that it played.
    EXPECT_FALSE(log.has("video: cannot play"));
}

TEST_F(OffscreenMedia, AClipThatCannotBeOpenedEndsAtOnceWithAnErrorLogged) {
    TempFolder folder("broken");
    std::ofstream(folder.path / "video/broken.mp4") << "not a video at all";
    std::ofstream(folder.path / "video/intro.mp4") << "damaged in the download";
    DesktopVideoDecoder decoder(folder.path, WaitForFrames::Yes);
    // Declared after the decoder, so it is destroyed first, while the decoder it refers to still
    // exists.
    Subscription installed = VideoDecoder::install(decoder);
    // A first launch: the intro cannot be skipped, so only the end of its clip lets the app go on.
    LogLines startUp;
    host->launch();
    ASSERT_TRUE(framesUntil([&] { return startUp.has("video: cannot play Intro Video"); }));
    frames(2);
    EXPECT_TRUE(startUp.has("intro videoLoopPointReached")) << "the intro ends with the frame after";
    ASSERT_TRUE(framesUntil(
        [&] {
            Scene* scene = host->engine().activeScene();
            return scene && scene->name() != "Intro";
        },
        60));

    // Three ways to fail: a file that is no video, a file that is not there, and a path that leads
    // out of the decoder's folder.
    for (const char* source : {"video/broken.mp4", "video/missing.mp4", "../outside.mp4"}) {
        SCOPED_TRACE(source);
        // A new log for each source, so that the error line of the one before cannot satisfy the
        // check below.
        LogLines log;
        GameObject& object = GameObject::Create("Player");
        auto& player = object.AddComponent<VideoPlayer>();
        auto clip = std::make_shared<VideoClip>();
        clip->name = "Broken Clip";
        clip->width = 160;
        clip->height = 240;
        // At 30 frames a second this description promises ten seconds of video, so a player that
        // went by it alone would not have ended after one frame.
        clip->frameCount = 300;
        clip->source = source;
        player.clip = clip;
        player.targetTexture = std::make_shared<RenderTexture>(160, 240, 24);
        int ends = 0;
        // Subscribed before Play, so that an end raised during that call is counted as well.
        Subscription ended = player.loopPointReached.subscribe([&](VideoPlayer&) { ++ends; });
        player.Play();
        frames(1);
        EXPECT_EQ(ends, 1) << "the end comes at once, not after ten seconds";
        EXPECT_FALSE(player.isPlaying());
        EXPECT_TRUE(log.has("video: cannot play Broken Clip")) << (log.lines.empty() ? "" : log.lines.back());
        frames(3);
        EXPECT_EQ(ends, 1) << "and only once";
        host->engine().Destroy(&object);
        frames(1);
    }
}

// The mixer's volume of every channel playing now, 0 to MIX_MAX_VOLUME.
std::vector<int> playingVolumes() {
    std::vector<int> volumes;
    // An argument of -1 only asks SDL_mixer for the number of channels, and for the volume below,
    // without changing either. Mix_Playing also counts a paused channel, hence the second
    // condition.
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
        if (Mix_Playing(channel) && !Mix_Paused(channel))
            volumes.push_back(Mix_Volume(channel, -1));
    return volumes;
}

// Only the volume identifies a sound here, so music and effect need different volumes to be told
// apart.
bool playsAt(int volume) {
    const auto volumes = playingVolumes();
    return std::find(volumes.begin(), volumes.end(), volume) != volumes.end();
}

TEST_F(OffscreenMedia, MusicAndEffectsSoundThroughTheMixerAtTheirVolumes) {
    DesktopAudio audio(TROMO_CONTENT_DIR);
    ASSERT_TRUE(audio.isOpen()) << "the dummy sound device opens";
    // Installed before the launch, so the app's first sounds already go to this output, and
    // destroyed before `audio`.
    Subscription speakers = AudioOutput::install(audio);
    host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    host->launch();
    ASSERT_TRUE(framesUntil([] {
        AudioManager* manager = AudioManager::Instance.get();
        return manager && manager->isInitialized && manager->clipsLoaded() && !manager->sfxClips.empty();
    }));
    AudioManager& manager = *AudioManager::Instance;
    manager.musicVolume(0.3f);
    // The mixer's full volume is 128, and 0.3 * 128 = 38.4 becomes 38.
    ASSERT_TRUE(framesUntil([] { return playsAt(38); }, 120)) << "the music at 0.3 of full volume";

    manager.soundEffectsVolume(0.6f);
    ASSERT_NE(manager.playSoundEffect(manager.sfxClips.front()->name), nullptr);
    frames(1);
    // 0.6 * 128 = 76.8 gives 77, so the volume is rounded, not cut off.
    EXPECT_TRUE(playsAt(77)) << "an effect at 0.6";
    EXPECT_TRUE(playsAt(38)) << "over the music";

    AudioManager::Stop();
    ASSERT_TRUE(framesUntil([] { return !playsAt(38); }, 120)) << "silenced for a video, the music stops";
}

TEST_F(OffscreenMedia, AResizedWindowMapsAPointerToTheSameCanvasPoint) {
    ASSERT_TRUE(window->isOpen()) << window->error();
    SDL_Window* sdl = SDL_RenderGetWindow(window->renderer());
    ASSERT_NE(sdl, nullptr);
    // Where a canvas point appears in a window of that size: the canvas scaled to fit, centred.
    const auto windowPoint = [](int ww, int wh, int cw, int ch, Vector2 canvas) {
        // The smaller ratio decides. For the 1080 x 1920 canvas in a 1000 x 700 window it is 700 /
        // 1920, so the canvas appears 394 x 700 with its left edge at 303, and its middle (540,
        // 960) lands at (500, 350).
        const float k = std::min(float(ww) / float(cw), float(wh) / float(ch));
        const float vw = std::round(float(cw) * k), vh = std::round(float(ch) * k);
        const float x0 = std::floor((float(ww) - vw) / 2), y0 = std::floor((float(wh) - vh) / 2);
        // Canvas y counts up from the bottom and window y down from the top, hence the canvas
        // height minus y.
        return SDL_Point{int(std::lround(x0 + canvas.x * vw / float(cw))),
                         int(std::lround(y0 + (float(ch) - canvas.y) * vh / float(ch)))};
    };
    const Vector2 points[] = {{540, 960}, {270, 1440}, {900, 200}};
    // One window of the canvas's own shape, one wider with bars at the sides, and one taller with
    // bars above and below.
    const struct { int width, height; } sizes[] = {{540, 960}, {1000, 700}, {400, 1200}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SDL_SetWindowSize(sdl, size.width, size.height);
        frames(2);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(sdl, &ww, &wh);
        // If the window did not take the new size, the checks below would only repeat an earlier
        // shape.
        ASSERT_EQ(ww, size.width);
        ASSERT_EQ(wh, size.height);
        for (const Vector2 p : points) {
            const SDL_Point at = windowPoint(ww, wh, 1080, 1920, p);
            const Vector2 mapped = window->toScreen(at.x, at.y);
            // The pointer is at a whole window pixel, so up to half a pixel is lost. At 1000 x 700
            // one pixel covers 1080 / 394 = 2.74 canvas units, half of it is 1.37, and 1.62 is
            // allowed.
            EXPECT_NEAR(mapped.x, p.x, 1080.0f / float(ww) * 1.5f);
            EXPECT_NEAR(mapped.y, p.y, 1920.0f / float(wh) * 1.5f);
        }
    }

    // Turned to landscape the window turns with the canvas, and the mapping follows.
    SDL_SetWindowSize(sdl, 540, 960);
    frames(1);
    host->engine().screen().orientation = ScreenOrientation::LandscapeLeft;
    frames(2);
    ASSERT_EQ(window->canvasWidth(), 1920);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl, &ww, &wh);
    EXPECT_GT(ww, wh);
    const SDL_Point at = windowPoint(ww, wh, 1920, 1080, {1440, 270});
    const Vector2 mapped = window->toScreen(at.x, at.y);
    EXPECT_NEAR(mapped.x, 1440, 1920.0f / float(ww) * 1.5f);
    EXPECT_NEAR(mapped.y, 270, 1080.0f / float(wh) * 1.5f);
}

TEST_F(OffscreenMedia, F3TogglesTheFrameTimesOverTheScreen) {
    ASSERT_TRUE(window->isOpen()) << window->error();
    host->content().initialize();
    frames(2);
    // The scene is loaded directly instead of through launch, so no intro runs while the corner is
    // being compared.
    host->content().loadScene("Login", LoadSceneMode::Single);
    frames(10);
    const auto pressF3 = [&] {
        // The events only wait in SDL's queue until the frame below handles them. Key down and key
        // up are both sent, so the next call is a new press.
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = SDLK_F3;
            e.key.keysym.scancode = SDL_SCANCODE_F3;
            SDL_PushEvent(&e);
        }
        frames(1);
    };
    // The corner the overlay takes: how many of its pixels are the overlay's white text.
    const auto whiteInCorner = [&](const char* name) {
        SDL_Surface* shot = this->shot(name);
        int white = 0;
        // A shot that failed counts as zero white pixels, and SDL_FreeSurface accepts null.
        for (int y = 30; y < 80 && shot; ++y)
            for (int x = 30; x < 700; ++x)
                white += near(pixelOf(shot, x, y), {255, 255, 255, 255}, 30) ? 1 : 0;
        SDL_FreeSurface(shot);
        return white;
    };
    // The scene may have white of its own in this corner, so the later counts are compared with
    // this one and not with zero.
    const int before = whiteInCorner("no-overlay.png");
    EXPECT_FALSE(window->frameTimes().visible());
    pressF3();
    ASSERT_TRUE(window->frameTimes().visible());
    frames(2);
    EXPECT_GT(whiteInCorner("overlay.png"), before + 500) << "the figures are drawn over the scene";
    window->saveScreenshot(std::filesystem::current_path() / "frame-times.png"); // kept beside the test
    const auto figures = window->frameTimes().figures();
    EXPECT_GT(figures.last, 0);
    EXPECT_GE(figures.worst, figures.average);
    pressF3();
    EXPECT_FALSE(window->frameTimes().visible());
    frames(1);
    EXPECT_LT(std::abs(whiteInCorner("overlay-off.png") - before), 50);
}

TEST(FrameTimes, TheAverageAndTheWorstCoverTheLastSecond) {
    using namespace std::chrono_literals;
    FrameTimeOverlay overlay;
    // The times are passed in and not read from a clock, so the figures are exact and the test
    // does not have to sleep.
    const auto start = FrameTimeOverlay::Clock::time_point{} + 100s;
    overlay.frameShown(start);
    EXPECT_EQ(overlay.figures().last, 0) << "one frame starts the clock";
    overlay.frameShown(start + 10ms);
    overlay.frameShown(start + 60ms);
    overlay.frameShown(start + 80ms);
    // Four frames give three durations, the gaps between them: 10, 50 and 20 ms.
    auto f = overlay.figures();
    EXPECT_NEAR(f.last, 20, 1e-6);
    EXPECT_NEAR(f.average, (10.0 + 50 + 20) / 3, 1e-6);
    EXPECT_NEAR(f.worst, 50, 1e-6);
    EXPECT_EQ(overlay.text(), "frame 20.0 ms  avg 26.7 ms  worst 50.0 ms");
    // A second later the slow frame has left the window.
    for (int i = 1; i <= 60; ++i)
        overlay.frameShown(start + 80ms + i * 17ms);
    // Sixty gaps of 17 ms take 1020 ms, so the last frame is at start + 1100 ms and its second
    // begins at start + 100 ms, after the slow frame at 60 and the 20 ms one at 80.
    f = overlay.figures();
    EXPECT_NEAR(f.worst, 17, 1e-6);
    EXPECT_NEAR(f.average, 17, 1e-6);
}
