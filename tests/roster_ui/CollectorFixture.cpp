/*
 * Runs the app against a roster API served from this process on a loopback port. The constructor
 * opens the roster module on a temporary directory and starts its server. signInCollector() then
 * makes the account, starts the app and points its endpoints at that server, so it has to run
 * before bodiesSentTo() or settle(), which both read the running app.
 */
#include "tests/roster_ui/CollectorFixture.h"

#include "app/MessagePopup.h"
#include "app/WaitingPopup.h"
#include "data/Endpoints.h"
#include "roster_api/RosterManager.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include <cstdlib>

namespace tromo::testing {
namespace {

namespace fs = std::filesystem;

fs::path tempDir() {
    // mkdtemp rewrites the six X characters in place, so the returned string names the directory
    // it created.
    std::string pattern = (fs::temp_directory_path() / "tromo-collector-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// The lambdas hold the pool by reference, so it must outlive the roster module built from these
// options.
devstack::RosterApiModule::Options rosterOptions(devstack::UserPoolModule& pool) {
    devstack::RosterApiModule::Options o;
    o.keys = [&pool] { return pool.jwks(); };
    o.issuer = [&pool] { return pool.issuer(); };
    o.goldOneIn = 0;
    o.randomSeed = 5;
    return o;
}

} // namespace

CollectorFixture::CollectorFixture() : rosterDir(tempDir()), roster(rosterOptions(pool)) {
    roster.open(rosterDir, TROMO_CONTENT_DIR);
    rosterServer = std::make_unique<devstack::LoopbackServer>(std::vector<devstack::DevstackModule*>{&roster},
                                                              rosterDir);
}

CollectorFixture::~CollectorFixture() {
    // The app stops before its server goes away, and the directory is removed last because the
    // server was built on it.
    stopApp();
    rosterServer.reset();
    ENDPOINTS::setBaseAddress("");
    fs::remove_all(rosterDir);
}

void CollectorFixture::signInCollector() {
    makeAccount(kCollector, "collector1@example.org", "Passw0rd!");
    startApp();
    ENDPOINTS::setBaseAddress(rosterServer->baseUrl() + "/");
    app->http()->addHandler([base = rosterServer->baseUrl()](const platform::HttpRequest& request)
                                -> std::optional<platform::HttpResponse> {
        if (!request.url.starts_with(base))
            return std::nullopt;
        return LoopbackHttpClient::forward(base, request);
    });
    auth().Login("collector1@example.org", "Passw0rd!");
    ASSERT_TRUE(app->runUntil([this] { return auth().isAuthenticated(); }, 20));
    ASSERT_TRUE(app->runUntil([] { return !RosterManager::instance->getRosterResult().Tiles.empty(); }, 10));
    ASSERT_TRUE(settle());
}

std::vector<std::string> CollectorFixture::bodiesSentTo(std::string_view endpoint) const {
    std::vector<std::string> bodies;
    const std::string path = rosterServer->baseUrl() + "/" + std::string(endpoint);
    for (const platform::HttpRequest& request : app->http()->requests()) {
        // This is a prefix match, so "redeem" also collects a URL that continues with a query
        // string.
        if (request.url.starts_with(path))
            bodies.push_back(request.body);
    }
    return bodies;
}

bool CollectorFixture::settle(float maxSeconds) {
    return app->runUntil([] { return !WaitingPopup::Instance && !MessagePopup::instanceObject; }, maxSeconds);
}

} // namespace tromo::testing
