// tromo-hvl: the app, in its desktop window or headless (a virtual clock at a fixed step). Stored state
// lives under --data-dir, log lines go to stderr.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/AppHost.h"
#include "app/BuildSettings.h"
#include "host/DesktopRun.h"
#include "platform/engine/Log.h"
#include "platform/headless/HeadlessDevice.h"

namespace {

constexpr const char* kUsage = R"(usage: tromo-hvl [--headless] [options]

  (no --headless)     open the app in a window

  --headless          run without a window on a virtual clock
  --seconds S         stop after S seconds (headless: of virtual time, default 30; window: until closed)
  --screenshot FILE   window: run on a virtual clock and write the last frame to FILE as a PNG
  --data-dir DIR      keep all stored state under DIR (default: the user's data folder)
  --settings FILE     read build settings (service addresses, web pages) from FILE
  --content DIR       the content pack (default: the one the build was made from)
  --camera SOURCE     the camera: N (/dev/videoN), a picture, a video, a folder of frames or
                      synthetic:FILE (a scenario); default: the device's back camera in a window,
                      none headless
  --offline           report the internet as not reachable
  --yes               answer the app's download questions with yes, as nobody is there to tap
  --seed N            seed of the shared random generator, to repeat a run (default: from the system)
  --help              show this text
)";

struct Arguments {
    bool headless = false;
    bool secondsGiven = false;
    std::filesystem::path screenshot;
    bool offline = false;
    bool assumeYes = false;
    double seconds = 30;
    std::optional<unsigned> seed;
    std::filesystem::path dataDir;
    std::filesystem::path contentDir = TROMO_CONTENT_DIR;
    std::filesystem::path settingsFile;
    std::optional<std::string> camera;
};

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "tromo-hvl";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/tromo-hvl";
    return std::filesystem::current_path() / "tromo-hvl-data";
}

template <class T>
bool parseNumber(std::string_view text, T& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Returns an exit code when the program should stop at once.
std::optional<int> parse(int argc, char** argv, Arguments& args) {
    args.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--headless") {
            args.headless = true;
        } else if (arg == "--offline") {
            args.offline = true;
        } else if (arg == "--yes" || arg == "-y") {
            args.assumeYes = true;
        } else if (arg == "--seconds" && value(v) && parseNumber(v, args.seconds) && args.seconds >= 0) {
            args.secondsGiven = true;
        } else if (arg == "--screenshot" && value(v)) {
            args.screenshot = v;
        } else if (arg == "--seed" && value(v) && parseNumber(v, args.seed.emplace())) {
        } else if (arg == "--data-dir" && value(v)) {
            args.dataDir = v;
        } else if (arg == "--content" && value(v)) {
            args.contentDir = v;
        } else if (arg == "--settings" && value(v)) {
            args.settingsFile = v;
        } else if (arg == "--camera" && value(v)) {
            args.camera = std::string(v);
        } else {
            std::fprintf(stderr, "tromo-hvl: bad argument %.*s\n\n%s", static_cast<int>(arg.size()), arg.data(), kUsage);
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tromo;
    Arguments args;
    if (auto exitCode = parse(argc, argv, args)) return *exitCode;
    if (!args.settingsFile.empty()) {
        auto settings = BuildSettings::load(args.settingsFile);
        if (!settings) return 2;
        BuildSettings::install(*settings);
    } else {
        BuildSettings::install(BuildSettings{});
    }

    AppOptions options;
    options.contentDir = args.contentDir;
    options.dataDir = args.dataDir;
    options.randomSeed = args.seed;
    options.assumeYes = args.assumeYes;
    options.keyKeeper = AppOptions::KeyKeeper::SecretService;
    options.camera = args.camera;
    if (!args.headless) {
        if (!options.camera)
            options.camera = ""; // the device's own back camera
        DesktopRunOptions run;
        run.offline = args.offline;
        run.screenshot = args.screenshot;
        // A screenshot is of a moment of the app, so it needs an end; ten seconds show the start-up.
        run.seconds = args.secondsGiven ? args.seconds : (args.screenshot.empty() ? 0 : 10);
        return runDesktop(run, options);
    }
    platform::HeadlessDevice* headless = nullptr;
    AppHost host(options, [&] {
        auto device = std::make_unique<platform::HeadlessDevice>();
        headless = device.get();
        return device;
    });
    if (args.offline) headless->reachability = platform::NetworkReachability::NotReachable;

    constexpr float kStep = 1.0f / 30.0f;
    host.launch();
    const long frames = static_cast<long>(args.seconds / kStep + 0.5);
    for (long frame = 0; frame < frames; ++frame) {
        host.tick(kStep);
        if (host.engine().quitRequested()) {
            platform::Log::info("quit");
            break;
        }
    }
    return 0;
}
