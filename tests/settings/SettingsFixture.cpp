/*
 * Runs the app against a roster server inside the test process. The constructor brings the server
 * up, start() launches the app and points its requests there, and signIn() and openSettings() need
 * start() to have run. Requests pass through handlers that note bug report time-outs, fake a lost
 * connection on demand or forward to the server, sharing their flag and list with the tests
 * through shared pointers.
 */
#include "tests/settings/SettingsFixture.h"

#include "app/MessagePopup.h"
#include "app/WaitingPopup.h"
#include "data/Endpoints.h"
#include "platform/clouddb/CloudApp.h"
#include "platform/ui/Button.h"
#include "roster_api/RosterManager.h"
#include "settings/SettingsPopup.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include <cstdlib>

namespace tromo::testing {

using namespace platform;
namespace fs = std::filesystem;

namespace {

fs::path tempDir() {
    std::string pattern = (fs::temp_directory_path() / "tromo-settings-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why it gets the string's own writable buffer.
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

} // namespace

SettingsFixture::SettingsFixture()
    : rosterDir(tempDir()), roster([this] {
          devstack::RosterApiModule::Options o;
          o.keys = [this] { return pool.jwks(); };
          o.issuer = [this] { return pool.issuer(); };
          o.randomSeed = 3;
          return o;
      }()) {
    roster.open(rosterDir, TROMO_CONTENT_DIR);
    rosterServer = std::make_unique<devstack::LoopbackServer>(std::vector<devstack::DevstackModule*>{&roster},
                                                              rosterDir);
}

// The app stops while its server still listens, and the folder goes only after the server that was
// given it.
SettingsFixture::~SettingsFixture() {
    installedCloud.reset();
    stopApp();
    rosterServer.reset();
    ENDPOINTS::setBaseAddress("");
    fs::remove_all(rosterDir);
}

void SettingsFixture::start() {
    makeAccount("settings-user", kEmail, kPassword, "Setter");
    startApp();
    installedCloud = CloudApp::installDefault(FakeCloudDatabase::makeApp(database));
    ENDPOINTS::setBaseAddress(rosterServer->baseUrl() + "/");
    // Comes after the base address is set, since the report address is worked out once, here. This
    // handler only watches: nullopt leaves the request to the next one.
    app->http()->addHandler([report = ENDPOINTS::url(ENDPOINTS::REPORT_BUG), timeouts = reportTimeouts](
                                const HttpRequest& request) -> std::optional<HttpResponse> {
        if (request.url == report)
            timeouts->push_back(request.timeoutSeconds);
        return std::nullopt;
    });
    app->http()->addHandler([base = rosterServer->baseUrl(), unreachable = rosterUnreachable](
                                const HttpRequest& request) -> std::optional<HttpResponse> {
        if (!request.url.starts_with(base))
            return std::nullopt;
        if (*unreachable)
            return ScriptedHttpClient::connectionError("Could not connect");
        return LoopbackHttpClient::forward(base, request);
    });
}

void SettingsFixture::signIn() {
    auth().Login(kEmail, kPassword);
    ASSERT_TRUE(app->runUntil([this] { return auth().isAuthenticated(); }, 20));
    // Being authenticated is not enough: tests also rely on the roster result, and a popup left
    // from signing in could cover what they click next.
    ASSERT_TRUE(app->runUntil(
        [] { return !RosterManager::instance->getRosterResult().CognitoUserName.empty(); }, 10));
    ASSERT_TRUE(app->runUntil([] { return !WaitingPopup::Instance && !MessagePopup::instanceObject; }, 5));
}

SettingsPopup& SettingsFixture::openSettings() {
    SettingsPopup::Create();
    EXPECT_TRUE(app->runUntil([] { return SettingsPopup::instance.get() != nullptr; }, 3));
    app->step(2);
    return *SettingsPopup::instance;
}

// A null button is recorded as a failure and then counts as not shown, so the test goes on without
// dereferencing it.
bool SettingsFixture::shown(const Ref<Button>& button) {
    EXPECT_NE(button.get(), nullptr);
    return button && button->gameObject().activeSelf();
}

} // namespace tromo::testing
