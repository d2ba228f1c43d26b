// tromo-hvl: the app, in its desktop window or headless (a virtual clock at a fixed step). Stored state
// lives under --data-dir, log lines go to stderr.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "host/AppHost.h"
#include "app/BuildSettings.h"
#include "host/DesktopRun.h"
#include "host/Tour.h"
#include "host/TourDevstack.h"
#include "host/TourRunner.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/headless/HeadlessDevice.h"

namespace {

// Goes to stdout for --help and to stderr after a bad argument.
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
  --tour FILE         carry out the scripted session in FILE (see host/Tour.h) and exit 0 when every
                      step passed, 1 naming the step that failed; the run keeps its state in a fresh
                      folder unless --data-dir is given, on seed 1 unless --seed is given, and answers
                      download questions with yes
  --shots DIR         where a tour's screenshots go (default: tour-shots/TOUR in the current folder)
  --outbox FILE       the devstack's outbox of mailed codes, for a tour run against --settings
  --set NAME=VALUE    give a tour's {NAME} the value (a tour makes up {email}, {password} and
                      {username} of its own otherwise)
  --help              show this text
)";

// What the command line said, before main fills the gaps. The optionals and the Given flags tell a
// value the user typed from a default, because a tour, a window and a plain headless run each fill
// in different ones.
struct Arguments {
    bool headless = false;
    bool secondsGiven = false;
    std::filesystem::path screenshot;
    bool offline = false;
    bool assumeYes = false;
    double seconds = 30;
    // Given its value by emplace() inside parse's own condition, so the branch for --seed has an
    // empty body.
    std::optional<unsigned> seed;
    std::filesystem::path dataDir;
    std::filesystem::path contentDir = TROMO_CONTENT_DIR;
    std::filesystem::path settingsFile;
    std::optional<std::string> camera;
    bool dataDirGiven = false;
    std::filesystem::path tour;
    std::filesystem::path shots;
    std::filesystem::path outbox;
    std::map<std::string, std::string> tourVariables;
};

// A variable that is set but empty counts as unset, so the order is XDG_DATA_HOME, then HOME, then
// the current folder.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "tromo-hvl";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/tromo-hvl";
    return std::filesystem::current_path() / "tromo-hvl-data";
}

// The whole text has to be the number: "12" passes, while "12s", " 12" and an empty text fail. On
// "12s" the 12 is already in out when false comes back, so callers must go by the result.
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
        // Takes the next argument as the option's value and moves i past it. With nothing left it
        // returns false, and the chain of conditions runs on to the last else. A value that does
        // not parse ends there too, and since arg still holds the option, "--seconds abc" is
        // reported as a bad --seconds.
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
            // Set only after the number has passed the checks, which also turn away "nan", as it
            // compares false with 0.
            args.secondsGiven = true;
        } else if (arg == "--screenshot" && value(v)) {
            args.screenshot = v;
        } else if (arg == "--seed" && value(v) && parseNumber(v, args.seed.emplace())) {
        } else if (arg == "--data-dir" && value(v)) {
            args.dataDir = v;
            args.dataDirGiven = true;
        } else if (arg == "--content" && value(v)) {
            args.contentDir = v;
        } else if (arg == "--settings" && value(v)) {
            args.settingsFile = v;
        } else if (arg == "--tour" && value(v)) {
            args.tour = v;
        } else if (arg == "--shots" && value(v)) {
            args.shots = v;
        } else if (arg == "--outbox" && value(v)) {
            args.outbox = v;
        } else if (arg == "--set" && value(v) && v.find('=') != std::string_view::npos) {
            // Splits at the first equals sign, so "q=a=b" gives q the value "a=b". The value may
            // be empty, and a name given twice keeps the last value.
            args.tourVariables[std::string(v.substr(0, v.find('=')))] = std::string(v.substr(v.find('=') + 1));
        } else if (arg == "--camera" && value(v)) {
            args.camera = std::string(v);
        } else {
            // The precision carries the length, as a string_view does not promise a closing zero.
            // Exit code 2 marks a run that could not start, apart from the 1 of a failed tour.
            std::fprintf(stderr, "tromo-hvl: bad argument %.*s\n\n%s", static_cast<int>(arg.size()), arg.data(), kUsage);
            return 2;
        }
    }
    return std::nullopt;
}

// A generated sign-in for the tour's own account, different in every run, so that a tour can sign up
// again against a devstack that has seen it before.
void addAccountVariables(std::map<std::string, std::string>& variables) {
    // Drawn from the system and not from --seed, so repeating a seeded run still gives a new
    // account.
    std::random_device random;
    char tag[32];
    // Eight and four hex digits with the closing zero take 13 of the 32 bytes.
    std::snprintf(tag, sizeof tag, "%08x%04x", random(), random() & 0xffff);
    variables["email"] = std::string("tour-") + tag + "@example.org";
    variables["password"] = std::string("Hv-") + tag + "-9z";
    variables["username"] = std::string("Hooper") + std::to_string(random() % 100000);
}

// Every text member of the settings file, as {name}: the services' addresses and the devstack's
// operator token for tours that change its data.
void addSettingsVariables(const std::filesystem::path& file, std::map<std::string, std::string>& variables) {
    // The false turns off exceptions: broken JSON gives a discarded value and an unreadable file a
    // null one. Neither is an object, so both add no variables.
    const auto text = tromo::platform::readFile(file);
    const auto settings = text.ok() ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!settings.is_object())
        return;
    for (const auto& [name, value] : settings.items())
        if (value.is_string())
            variables[name] = value.get<std::string>();
}

// A fresh folder for one tour's stored state, removed with it: a tour starts as a first launch.
struct ScratchFolder {
    // Stays empty when the folder could not be made, which the destructor checks before removing
    // anything.
    std::filesystem::path path;
    ScratchFolder() {
        // mkdtemp writes the chosen letters over the Xs in place, so it needs a buffer of its own
        // that can be changed.
        std::string pattern = (std::filesystem::temp_directory_path() / "tromo-tour-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~ScratchFolder() {
        // The overload with an error code keeps a failed removal from throwing out of a
        // destructor.
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

} // namespace

// Settles the tour's needs first, since they change the settings file, data folder, camera and
// seed that everything after reads. Then it installs the build settings, fills in the app's
// options and either hands over to runDesktop or runs the headless loop here. A tour or settings
// file that does not load, or a devstack that does not start, ends it with 2.
int main(int argc, char** argv) {
    using namespace tromo;
    Arguments args;
    if (auto exitCode = parse(argc, argv, args)) return *exitCode;
    // These stand above the host and the runner so that they are destroyed after them: the runner
    // keeps a reference to the tour, and the scratch folder must last while the host still uses
    // it.
    std::optional<Tour> tour;
    std::unique_ptr<TourDevstack> devstack;
    std::unique_ptr<ScratchFolder> scratch;
    TourRunOptions tourOptions;
    if (!args.tour.empty()) {
        auto loaded = Tour::load(args.tour);
        if (!loaded) {
            std::fprintf(stderr, "tromo-hvl: %s\n", loaded.error().describe().c_str());
            return 2;
        }
        tour = std::move(loaded).value();
        // A settings file from the user already names the services to use, so no devstack is
        // started beside it.
        if (tour->wantsDevstack && args.settingsFile.empty()) {
            std::error_code ec;
            // The devstack program is looked for in the folder of the running executable, whatever
            // the current folder is.
            const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
            auto started = TourDevstack::start(self.parent_path() / "tromo-devstack");
            if (!started) {
                std::fprintf(stderr, "tromo-hvl: %s\n", started.error().describe().c_str());
                return 2;
            }
            devstack = std::move(started).value();
            // From here on the devstack's file is treated as if it had come from --settings, both
            // for the tour's variables and for BuildSettings.
            args.settingsFile = devstack->settingsFile();
            tourOptions.outbox = devstack->outboxFile();
        }
        // Comes after the devstack's own outbox so that --outbox wins.
        if (!args.outbox.empty())
            tourOptions.outbox = args.outbox;
        if (!args.dataDirGiven) {
            scratch = std::make_unique<ScratchFolder>();
            args.dataDir = scratch->path;
        }
        if (!args.camera)
            args.camera = tour->camera;
        // A fixed seed makes the app's random choices start the same in every tour run.
        if (!args.seed)
            args.seed = 1;
        args.assumeYes = true;
        tourOptions.shotsDir = args.shots.empty() ? std::filesystem::path("tour-shots") / tour->name : args.shots;
        // Later sources overwrite earlier ones of the same name: the made-up account, the data
        // folder, the settings file, then --set. With --set email=x a tour therefore uses x and
        // not the generated address.
        addAccountVariables(tourOptions.variables);
        tourOptions.variables["dataDir"] = args.dataDir.string();
        addSettingsVariables(args.settingsFile, tourOptions.variables);
        for (const auto& [name, value] : args.tourVariables)
            tourOptions.variables[name] = value;
    }
    // Both branches install settings, and do so before a host is made, so the app does not start
    // without them.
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
    // An unset camera means none in a headless run, so only the window turns it into the empty
    // text.
    if (!args.headless) {
        if (!options.camera)
            options.camera = ""; // the device's own back camera
        DesktopRunOptions run;
        run.offline = args.offline;
        run.screenshot = args.screenshot;
        // A screenshot is of a moment of the app, so it needs an end; ten seconds show the start-up.
        run.seconds = args.secondsGiven ? args.seconds : (args.screenshot.empty() || tour ? 0 : 10);
        if (tour) {
            // A pointer into main's own tour, good for the whole call because runDesktop returns
            // before main does.
            run.tour = &*tour;
            run.tourOptions = tourOptions;
        }
        return runDesktop(run, options);
    }
    // The host owns the device; this pointer only looks at it. It is filled in when the host calls
    // the factory, so the use below relies on that having happened in the constructor.
    platform::HeadlessDevice* headless = nullptr;
    AppHost host(options, [&] {
        auto device = std::make_unique<platform::HeadlessDevice>();
        headless = device.get();
        return device;
    });
    // Set before launch, so the app finds itself offline from its first frame.
    if (args.offline) headless->reachability = platform::NetworkReachability::NotReachable;

    // Virtual seconds per frame: 30 frames make one second, however fast the loop really runs.
    constexpr float kStep = 1.0f / 30.0f;
    std::unique_ptr<TourRunner> runner;
    if (tour)
        runner = std::make_unique<TourRunner>(*tour, tourOptions, host, TourRunner::Screenshot{});
    host.launch();
    // A tour ends the run itself, unless told to stop sooner.
    const long frames = tour && !args.secondsGiven ? -1 : static_cast<long>(args.seconds / kStep + 0.5);
    // A count of -1 means no limit. Otherwise it is seconds over the step, rounded: the default 30
    // gives 900, where cutting off would give 899 because the float step is slightly more than a
    // thirtieth.
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        // Has to come before the tick, so that a tap queued by the step is seen in this same
        // frame. Once the tour has passed or failed, no further frame is run.
        if (runner && runner->beforeFrame() != TourRunner::State::Running)
            break;
        host.tick(kStep);
        if (host.engine().quitRequested()) {
            platform::Log::info("quit");
            break;
        }
    }
    // A run cut short by --seconds or by the app quitting also gets here, and report() then counts
    // the unfinished tour as failed. Without a tour the exit code is 0.
    return runner ? runner->report() : 0;
}
