/*
 * Runs the app against an in-process user pool and gives tests the means to drive and inspect
 * both. The constructor starts the pool's server and installs its settings, startApp then builds
 * the app with its HTTP handlers and launches it, and the destructor undoes this in reverse. The
 * app reaches the pool over loopback HTTP, while poolRequest calls the module directly. The shared
 * counters secondsAhead, poolUnreachable and poolRequests are read or changed by handlers and
 * clocks while the app runs, so a test can alter conditions midway.
 */
#include "tests/account/AccountFixture.h"

#include "app/BuildSettings.h"
#include "app/MessagePopup.h"
#include "data/Endpoints.h"
#include "data/PlayerPrefConstants.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Text.h"
#include "tests/platform/userpool/LoopbackHttpClient.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tromo::testing {

using namespace platform;
using nlohmann::json;

namespace {
// mkdtemp overwrites the six X in place, which is why the pattern is a mutable string and is
// itself returned as the folder's path.
std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tromo-account-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}
std::function<std::chrono::system_clock::time_point()>
clockAhead(std::shared_ptr<std::atomic<long long>> ahead) {
    // The offset is read at each call, not when the clock is made: storing 3600 in it later moves
    // every clock built on it an hour ahead.
    return [ahead] { return std::chrono::system_clock::now() + std::chrono::seconds(ahead->load()); };
}

devstack::UserPoolModule::Options poolOptions(std::shared_ptr<std::atomic<long long>> ahead) {
    devstack::UserPoolModule::Options options;
    options.clock = clockAhead(std::move(ahead));
    return options;
}

} // namespace

// Members are initialised in the order the header declares them, so secondsAhead must stay
// declared before pool; its counter has to exist when poolOptions copies the pointer.
AccountFixture::AccountFixture() : devstackDir(makeTempDir()), pool(poolOptions(secondsAhead)) {
    server = std::make_unique<devstack::LoopbackServer>(std::vector<devstack::DevstackModule*>{&pool},
                                                        devstackDir);
    const json settings = server->settings();
    BuildSettings build;
    build.userPoolEndpoint = settings["userPoolEndpoint"];
    build.userPoolId = settings["userPoolId"];
    build.userPoolClientId = settings["userPoolClientId"];
    build.userPoolRegion = settings["userPoolRegion"];
    BuildSettings::install(build);
}

AccountFixture::~AccountFixture() {
    // The app goes first because its handlers forward to the server, and the server goes before
    // the folder it was given is removed.
    stopApp();
    server.reset();
    BuildSettings::install(BuildSettings{});
    std::filesystem::remove_all(devstackDir);
}

void AccountFixture::startApp(const std::filesystem::path& dataDir, Launch launch) {
    TestApp::Options options;
    // Built without launching, so that the handlers and the launch preference are in place before
    // the first frame runs.
    options.launch = false;
    options.dataDir = dataDir;
    app = std::make_unique<TestApp>(options);
    app->http()->addHandler([base = server->baseUrl(), counter = poolRequests, unreachable = poolUnreachable](
                                const HttpRequest& request) -> std::optional<HttpResponse> {
        if (!request.url.starts_with(base))
            return std::nullopt;
        // Checked before the counter, so a request that ends as a connection error isn't counted
        // in poolRequests.
        if (*unreachable)
            return ScriptedHttpClient::connectionError("Could not resolve host");
        ++*counter;
        return LoopbackHttpClient::forward(base, request);
    });
    // A sign-in starts a roster fetch; the roster API is not what these tests look at, so it answers an
    // empty roster rather than leaving a connection-error popup behind.
    app->http()->addHandler([roster = ENDPOINTS::url(ENDPOINTS::GET_ROSTER) + "?"](
                                const HttpRequest& request) -> std::optional<HttpResponse> {
        if (request.method != "GET" || !request.url.starts_with(roster))
            return std::nullopt;
        return ScriptedHttpClient::ok("{}");
    });
    if (launch == Launch::Again)
        app->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
    app->host().launch();
    // A failed assertion here returns from startApp only; the calling test goes on unless it
    // checks for the failure itself.
    ASSERT_TRUE(app->runUntil([] { return AuthenticationManager::Instance.get() != nullptr; }, 10));
    ASSERT_TRUE(app->runUntil([this] { return auth().provider != nullptr; }, 10));
    // The provider gets the same offset as the pool, so both sides agree on the time when a test
    // moves it.
    auth().provider->setClock(clockAhead(secondsAhead));
    // Statuses announced before this point aren't recorded.
    statusSubscription_ = auth().onAuthStatusChanged.subscribe(
        [this](AUTHENTICATION_STATUS status) { statuses.push_back(status); });
    ASSERT_TRUE(app->reachHomeOrLogin(30));
}

void AccountFixture::stopApp() {
    statusSubscription_.reset();
    app.reset();
}

AuthenticationManager& AccountFixture::auth() const {
    return *AuthenticationManager::Instance;
}

bool AccountFixture::runUntilStatuses(std::size_t count, float maxSeconds) {
    return app->runUntil([&] { return statuses.size() >= count; }, maxSeconds);
}

json AccountFixture::poolRequest(const std::string& operation, const json& body, int* status) {
    // No HTTP is involved, so this neither adds to poolRequests nor heeds poolUnreachable.
    auto [code, reply] = pool.handle(operation, body.dump(), "application/x-amz-json-1.1");
    if (status)
        *status = code;
    return reply;
}

std::string AccountFixture::codeFor(const std::string& email, const std::string& purpose) const {
    std::ifstream in(pool.outboxFile());
    std::string line, code;
    // The whole outbox is read without stopping at a match, so of two codes for the same address
    // and purpose the later wins. With no match the result is empty.
    while (std::getline(in, line)) {
        const json message = json::parse(line);
        if (message["to"] == email && message["purpose"] == purpose)
            code = message["code"];
    }
    return code;
}

void AccountFixture::makeAccount(const std::string& username, const std::string& email,
                                 const std::string& password, const std::string& preferredUsername) {
    int status = 0;
    json attributes = json::array({{{"Name", "email"}, {"Value", email}}});
    if (!preferredUsername.empty())
        attributes.push_back({{"Name", "preferred_username"}, {"Value", preferredUsername}});
    poolRequest("SignUp",
                {{"ClientId", "tromo-dev-client"},
                 {"Username", username},
                 {"Password", password},
                 {"UserAttributes", attributes}},
                &status);
    ASSERT_EQ(status, 200);
    // Sign-up comes first because it is what puts the confirmation code in the outbox for codeFor
    // to find.
    poolRequest("ConfirmSignUp",
                {{"ClientId", "tromo-dev-client"},
                 {"Username", username},
                 {"ConfirmationCode", codeFor(email, "confirm-sign-up")}},
                &status);
    ASSERT_EQ(status, 200);
}

std::pair<std::string, std::string> AccountFixture::popupText(float maxSeconds) {
    if (!app->runUntil([] { return MessagePopup::instanceObject.get() != nullptr; }, maxSeconds))
        return {};
    // One more frame runs before the texts are read, and the popup is looked up again after it
    // because it may have gone meanwhile.
    app->step();
    MessagePopup* popup = MessagePopup::instanceObject.get();
    if (!popup) return {}; // closed again within that frame
    return {popup->titleText ? popup->titleText->text : std::string(),
            popup->messageText ? popup->messageText->text : std::string()};
}

} // namespace tromo::testing
