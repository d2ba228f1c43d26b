// tromo-devstack: the hosted services, stood in for on this machine's loopback address.

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "services/devstack/AccountSeed.h"
#include "services/devstack/Devstack.h"

namespace {

// Printed for --help and after a bad argument. The defaults named here are set elsewhere, the port
// in DevstackOptions and the name in main, and must be changed together.
constexpr const char* kUsage = R"(usage: tromo-devstack [options]

  --port N             listen on 127.0.0.1:N (default 8640; 0 picks a free port)
  --data-dir DIR       keep the services' data under DIR (default: the user's data folder)
  --content DIR        the content pack to serve (default: the one the build was made from)
  --settings-out FILE  write an app settings file that points the app here (for tromo-hvl --settings)
  --account EMAIL      make an account ready to sign in, with tiles: its password is the first line of
                       the standard input, so that it shows in no process list
  --account-name NAME  the public name of that account (default: Rookie)
  --seed N             fix the services' random draws (which registrations win a mod), for runs that
                       must repeat; by default they come from the system
  --help               show this text
)";

// Tries XDG_DATA_HOME, then the home folder, then the current folder. A variable that is set but
// empty counts as not set.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tromo-devstack";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/tromo-devstack";
    return std::filesystem::current_path() / "tromo-devstack-data";
}

bool parsePort(std::string_view text, int& port) {
    // Five digits make at most 99999, so the sum below cannot overflow an int; 70000 passes here
    // and is refused by the range check. The port is written only on success, so a refused text
    // leaves the default alone.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    port = value;
    return true;
}

// A seed from 1 to 2^32 - 1 (0 is the "from the system" the services already take without one).
bool parseSeed(std::string_view text, std::uint32_t& seed) {
    // The largest seed, 4294967295, has ten digits. Any ten digits fit in 64 bits, so 4294967296
    // is seen as too large instead of wrapping round to 0.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFull) return false;
    seed = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tromo::devstack;
    DevstackOptions options;
    options.dataDir = defaultDataDir();
    options.contentDir = TROMO_CONTENT_DIR;
    std::filesystem::path settingsOut;
    // The tile count is left at its default of 4. An empty email means that no account was asked
    // for.
    SeedAccount account{{}, {}, "Rookie"};
    std::uint32_t seed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but comes last matches no branch with hasValue, so it ends
        // up as a bad argument.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--port" && hasValue && parsePort(argv[i + 1], options.port)) {
            // The parser has only looked at the value, so the index steps over it here.
            ++i;
        } else if (arg == "--data-dir" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--content" && hasValue) {
            options.contentDir = argv[++i];
        } else if (arg == "--settings-out" && hasValue) {
            settingsOut = argv[++i];
        } else if (arg == "--account" && hasValue) {
            account.email = argv[++i];
        } else if (arg == "--account-name" && hasValue) {
            account.publicName = argv[++i];
        } else if (arg == "--seed" && hasValue && parseSeed(argv[i + 1], seed)) {
            ++i;
        } else {
            std::fprintf(stderr, "tromo-devstack: bad argument %.*s\n\n%s", static_cast<int>(arg.size()),
                         arg.data(), kUsage);
            return 2;
        }
    }

    // Signals are taken by sigwait below, not by a handler: block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so the server's threads leave
    // both signals pending for sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Read before anything starts, so that a missing password ends the program with no port taken.
    // An empty line still counts as read and goes on to the pool.
    if (!account.email.empty() && !std::getline(std::cin, account.password)) {
        std::fprintf(stderr, "tromo-devstack: --account reads its password from the standard input\n");
        return 2;
    }
    Devstack devstack(makeAllModules(seed));
    std::string error;
    if (!devstack.start(options, error)) {
        std::fprintf(stderr, "tromo-devstack: %s\n", error.c_str());
        return 1;
    }
    // Needs the started devstack, because the content folder is taken from its context. Returning
    // from here on also stops the server, through the destructor.
    if (!account.email.empty() && !seedAccount(devstack, account, error)) {
        std::fprintf(stderr, "tromo-devstack: the account: %s\n", error.c_str());
        return 1;
    }
    // Written after the account is made, so a script that waits for this file can sign in as soon
    // as it appears. The port is known by now too, even when a free one was picked.
    if (!settingsOut.empty() && !devstack.writeSettings(settingsOut, error)) {
        std::fprintf(stderr, "tromo-devstack: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", devstack.context().baseUrl.c_str());
    // Output to a pipe is buffered, and the program now waits without printing more, so the line
    // would otherwise not reach a reader until the end.
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    devstack.stop();
    return 0;
}
