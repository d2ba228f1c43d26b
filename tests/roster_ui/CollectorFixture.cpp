#include "tests/roster_ui/CollectorFixture.h"

#include "app/MessagePopup.h"
#include "app/WaitingPopup.h"
#include "roster_api/RosterManager.h"

namespace tromo::testing {

void CollectorFixture::signInCollector() {
    // With a public name, so that the home screen the sign-in opens does not ask for one.
    makeAccount(kCollector, "collector1@example.org", "Passw0rd!", "Collector");
    startAppWithRoster();
    auth().Login("collector1@example.org", "Passw0rd!");
    ASSERT_TRUE(app->runUntil([this] { return auth().isAuthenticated(); }, 20));
    ASSERT_TRUE(app->runUntil([] { return !RosterManager::instance->getRosterResult().Tiles.empty(); }, 10));
    ASSERT_TRUE(settle());
}

std::vector<std::string> CollectorFixture::bodiesSentTo(std::string_view endpoint) const {
    std::vector<std::string> bodies;
    const std::string path = rosterServer->baseUrl() + "/" + std::string(endpoint);
    for (const platform::HttpRequest& request : app->http()->requests()) {
        if (request.url.starts_with(path))
            bodies.push_back(request.body);
    }
    return bodies;
}

bool CollectorFixture::settle(float maxSeconds) {
    return app->runUntil([] { return !WaitingPopup::Instance && !MessagePopup::instanceObject; }, maxSeconds);
}

} // namespace tromo::testing
