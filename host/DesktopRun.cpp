/*
 * Runs the app in a desktop window: it builds the host with its renderer, sound and video, then
 * loops over input, tick, draw and present until something asks it to stop. Screenshot and tour
 * runs step a virtual clock by 1/30 second per frame, so they repeat exactly; other runs follow
 * real time and sleep between frames. The result is 0 on success, 1 when the window or screenshot
 * fails, or the tour's own report.
 */
#include "host/DesktopRun.h"

#include "platform/desktop/DesktopAudio.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopScreenCapture.h"
#include "platform/desktop/DesktopVideoDecoder.h"
#include "platform/desktop/DesktopViewCapture.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/RealTimeFrame.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tromo {

using namespace platform;

int runDesktop(const DesktopRunOptions& run, AppOptions options) {
    DesktopWindow window({});
    if (!window.isOpen()) {
        Log::error("tromo-hvl: cannot open the window (" + window.error() +
                   "); without a display set SDL_VIDEODRIVER=offscreen, or run with --headless");
        return 1;
    }
    Log::info("window open (video driver " + window.videoDriver() + ")");
    const bool fixedStep = !run.screenshot.empty() || run.tour;
    if (!fixedStep) {
        options.networkWaitMs = 0;
        options.cameraPacing = FramePacing::RealTime;
    }
    // A borrowed pointer to the device that the host owns, kept because quitRequested() is asked
    // of the desktop class. The host calls the factory in its constructor, so it is set before the
    // loop reads it.
    DesktopDevice* device = nullptr;
    // Before the host: the AR view's frame source may still reach it while the host's scenes go.
    DesktopViewCapture world;
    // The host takes its own copy of the options, so the real-time changes above have to come
    // first.
    AppHost host(options, [&] {
        auto made = std::make_unique<DesktopDevice>(run.offline ? NetworkReachability::NotReachable
                                                               : NetworkReachability::ReachableViaLocalAreaNetwork);
        device = made.get();
        return made;
    });
    host.engine().clock().realTime = !fixedStep;
    UiRenderer renderer(window.renderer());
    DesktopScreenCapture screen(window);
    host.setScreenCapture(&screen);
    renderer.setViewCapture(&world);
    host.setViewCapture(&world);
    DesktopAudio audio(options.contentDir);
    Subscription speakers = AudioOutput::install(audio);
    // On a virtual clock the players wait for each picture, so that a screenshot run shows the same frame
    // every time.
    DesktopVideoDecoder videos(options.contentDir, fixedStep ? WaitForFrames::Yes : WaitForFrames::No);
    Subscription videoPictures = VideoDecoder::install(videos);

    constexpr float kFixedStep = 1.0f / 30.0f;
    std::unique_ptr<TourRunner> tour;
    if (run.tour)
        tour = std::make_unique<TourRunner>(*run.tour, run.tourOptions, host,
                                            [&window](const std::filesystem::path& file) {
                                                return window.saveScreenshot(file);
                                            });
    // Adding 0.5 rounds to the nearest frame: 2 seconds gives 60, even if the division lands just
    // under it. -1 means no limit.
    const long frameLimit =
        fixedStep && run.seconds > 0 ? static_cast<long>(run.seconds / kFixedStep + 0.5) : -1;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The first real-time step also covers launch(), as this is taken before it; the clamp below
    // caps that step at 0.1 seconds.
    auto last = start;
    host.launch();
    for (long frame = 0;; ++frame) {
        if (frameLimit >= 0 && frame >= frameLimit)
            break;
        if (!window.pumpEvents(host.engine()))
            break;
        if (tour && tour->beforeFrame() != TourRunner::State::Running)
            break;
        window.beginFrame(host.engine());
        const auto now = Clock::now();
        float dt = fixedStep ? kFixedStep : std::chrono::duration<float>(now - last).count();
        // A stall (a debugger, a slow disk) must not become one giant step.
        dt = std::clamp(dt, 0.0f, 0.1f);
        last = now;
        host.tick(dt);
        renderer.draw(window.canvasWidth(), window.canvasHeight(), host.engine().clock().unscaledTime);
        screen.frameDrawn();
        window.present();
        if (host.engine().quitRequested() || device->quitRequested()) {
            Log::info("quit");
            break;
        }
        if (!fixedStep) {
            if (run.seconds > 0 && std::chrono::duration<double>(Clock::now() - start).count() >= run.seconds)
                break;
            // The app may ask for another pace (the AR view runs at its camera's rate); a virtual clock
            // above keeps its fixed step whatever it asks.
            const auto period = realTimeFramePeriod(host.engine().clock().targetFrameRate);
            // Measured from before the tick, so drawing and presenting count too: with a 33 ms
            // period and 10 ms of work, the sleep is 23 ms.
            const auto busy = Clock::now() - now;
            if (busy < period)
                std::this_thread::sleep_for(period - busy);
        }
    }
    // A tour's report takes precedence, so a screenshot requested along with a tour is not
    // written.
    if (tour)
        return tour->report();
    if (!run.screenshot.empty()) {
        if (!window.saveScreenshot(run.screenshot))
            return 1;
        Log::info("screenshot written to " + run.screenshot.string());
    }
    return 0;
}

} // namespace tromo
