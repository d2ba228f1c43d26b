/*
 * Puts a roster server beside the user pool of the base fixture and routes the app to it. The
 * constructor opens the roster module on a fresh temporary directory and serves it;
 * startAppWithRoster then starts the app and redirects its requests. Teardown goes in reverse:
 * app, server, base address, files.
 */
#pragma once

#include "data/Endpoints.h"
#include "platform/net/HttpClient.h"
#include "services/rosterapi/RosterApiModule.h"
#include "tests/account/AccountFixture.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tromo::testing {

struct RosterStandInOptions {
    int goldOneIn = 30; // about one registration in this many wins the find-the-gold mod; 0 none
    unsigned randomSeed = 3;
};

// The app on the stand-in user pool and, on a second loopback port, the stand-in roster API that checks
// the pool's tokens. `startAppWithRoster` starts the app with its roster requests going to that stand-in.
class RosterAccountFixture : public AccountFixture {
protected:
    explicit RosterAccountFixture(RosterStandInOptions options = {})
        : rosterDir(makeRosterDir()), roster(moduleOptions(options)) {
        roster.open(rosterDir, TROMO_CONTENT_DIR);
        rosterServer = std::make_unique<devstack::LoopbackServer>(std::vector<devstack::DevstackModule*>{&roster},
                                                                  rosterDir);
    }
    ~RosterAccountFixture() override {
        // The app goes first so that it cannot send to a server already gone.
        stopApp();
        rosterServer.reset();
        ENDPOINTS::setBaseAddress("");
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(rosterDir, ignored);
    }

    void startAppWithRoster(const std::filesystem::path& dataDir = {}, Launch launch = Launch::Again) {
        startApp(dataDir, launch);
        ENDPOINTS::setBaseAddress(rosterServer->baseUrl() + "/");
        app->http()->addHandler([base = rosterServer->baseUrl()](
                                    const platform::HttpRequest& r) -> std::optional<platform::HttpResponse> {
            if (!r.url.starts_with(base))
                return std::nullopt;
            return LoopbackHttpClient::forward(base, r);
        });
    }

    // Declared in order of dependence: the server holds a pointer to the module, so it must be
    // destroyed before it.
    std::filesystem::path rosterDir;
    devstack::RosterApiModule roster;
    std::unique_ptr<devstack::LoopbackServer> rosterServer;

private:
    static std::filesystem::path makeRosterDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tromo-rosterapi-XXXXXX").string();
        // mkdtemp fills in the X's in place, so the pattern must be a writable string.
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }
    devstack::RosterApiModule::Options moduleOptions(const RosterStandInOptions& options) {
        devstack::RosterApiModule::Options o;
        // Read from the pool at call time, not copied when the module is set up.
        o.keys = [this] { return pool.jwks(); };
        o.issuer = [this] { return pool.issuer(); };
        o.goldOneIn = options.goldOneIn;
        o.randomSeed = options.randomSeed;
        return o;
    }
};

} // namespace tromo::testing
