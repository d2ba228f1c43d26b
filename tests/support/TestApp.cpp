/*
 * Runs the whole app headless inside a test, with app time moving only when the test steps it. The
 * constructor builds the host with a headless device and, unless real HTTP is asked for, a
 * scripted client, then launches it if told to. The other methods queue input, tick frames and
 * read the scene or the log. The client and device are owned by the host, so the plain pointers
 * kept to them hold only while it lives.
 */
#include "tests/support/TestApp.h"

#include <cstdlib>

#include "app/BuildSettings.h"
#include "data/Definitions.h"
#include "platform/content/Sha256.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

namespace tromo::testing {

using namespace platform;

namespace {
std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tromo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}
} // namespace

TestApp::TestApp() : TestApp(Options{}) {}

TestApp::TestApp(Options options) {
    dataDir_ = options.dataDir;
    if (dataDir_.empty()) {
        dataDir_ = makeTempDir();
        ownsDataDir_ = true;
    }
    // The sink captures this, so the destructor has to take it out again before log_ goes.
    Log::setSink([this](LogLevel level, std::string_view line) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        log_.push_back(prefix + std::string(line));
    });
    AppOptions appOptions;
    appOptions.contentDir = options.contentDir.empty() ? std::filesystem::path(TROMO_CONTENT_DIR) : options.contentDir;
    appOptions.dataDir = dataDir_;
    appOptions.assumeYes = options.assumeYes;
    appOptions.randomSeed = options.randomSeed;
    appOptions.camera = options.camera;
    appOptions.tracker = options.tracker;
    if (!options.realHttp) {
        appOptions.makeHttp = [this, contentDir = appOptions.contentDir] {
            auto http = std::make_unique<ScriptedHttpClient>();
            http_ = http.get();
            // The content host as the devstack serves it: the catalogue, its hash, the bundles.
            const std::string host = BuildSettings::current().contentHost;
            // The hash is worked out from the catalogue on disk, so the two agree whichever pack
            // is used; without a readable catalogue only the newline is served.
            http->reply("GET", host + "catalog.hash",
                        ScriptedHttpClient::ok(Sha256::ofFile(contentDir / "catalog.json").value_or("") + "\n"));
            http->serveFolder(host, contentDir);
            return http;
        };
    }
    host_ = std::make_unique<AppHost>(appOptions, [this] {
        auto device = std::make_unique<HeadlessDevice>();
        device_ = device.get();
        return device;
    });
    // Set before launch so that start-up already finds no network. It relies on the host's
    // constructor having called the device factory above.
    if (options.offline) device_->reachability = NetworkReachability::NotReachable;
    if (options.launch) host_->launch();
}

TestApp::~TestApp() {
    // The host goes first, while the sink can still take its last lines and its data folder is
    // still there.
    host_.reset();
    Log::setSink({});
    // A folder named in the options is left alone, so a later TestApp can start on the same data.
    if (ownsDataDir_) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
}

void TestApp::step(int frames) {
    for (int i = 0; i < frames; ++i) host_->tick(kStep);
}

// Rounds to the nearest whole frame: a time worth 14.6 frames runs 15, one worth 14.4 runs 14.
void TestApp::advance(float seconds) { step(static_cast<int>(seconds / kStep + 0.5f)); }

// Checks before each step and once more after the last, so a condition that already holds costs no
// frame and one met by the last frame still counts.
bool TestApp::runUntil(const std::function<bool()>& condition, float maxSeconds) {
    const int limit = static_cast<int>(maxSeconds / kStep);
    for (int i = 0; i < limit; ++i) {
        if (condition()) return true;
        step();
    }
    return condition();
}

bool TestApp::runUntilScene(std::string_view name, float maxSeconds) {
    return runUntil([&] { return activeSceneName() == name; }, maxSeconds);
}

bool TestApp::reachHomeOrLogin(float maxSeconds) {
    return runUntil([&] {
        const std::string name = activeSceneName();
        return name == SCREENS::HOME || name == SCREENS::LOGIN;
    }, maxSeconds);
}

GameObject* TestApp::object(std::string_view path) const { return engine().Find(path); }

std::string TestApp::textAt(std::string_view path) const {
    GameObject* o = object(path);
    Text* text = o ? o->GetComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}

bool TestApp::click(std::string_view path) {
    GameObject* target = object(path);
    if (!target || !target->rectTransform() || !EventSystem::current()) return false;
    const Vector2 spot = screenRect(*target->rectTransform()).center();
    // Only the first hit at the target's centre counts, and it must be the target or something
    // inside it, such as its label. A popup covering a button therefore makes the click fail, as
    // it would for a user.
    const auto hits = EventSystem::current()->RaycastAll(spot);
    if (hits.empty()) return false;
    bool onTarget = false;
    for (GameObject* o = hits.front().gameObject; o; o = o->parent()) onTarget = onTarget || o == target;
    if (!onTarget) return false;
    engine().input().queuePointer({0, spot, PointerPhase::Down});
    engine().input().queuePointer({0, spot, PointerPhase::Up});
    step();
    return true;
}

bool TestApp::type(std::string_view path, std::string_view text) {
    GameObject* target = object(path);
    InputField* field = target ? target->GetComponent<InputField>() : nullptr;
    if (!field) return false;
    field->ActivateInputField();
    engine().input().queueText(std::string(text));
    step();
    return true;
}

// The key stays down for two frames, and a last frame takes in its release.
void TestApp::pressBack() {
    engine().input().queueKey(KeyCode::Escape, true);
    step();
    step();
    engine().input().queueKey(KeyCode::Escape, false);
    step();
}

std::string TestApp::activeSceneName() const {
    Scene* scene = engine().activeScene();
    return scene ? scene->name() : std::string();
}

bool TestApp::logged(std::string_view fragment) const { return logIndex(fragment) >= 0; }

// Gives the first matching line, so two calls can tell which message came earlier; -1 means that
// no line matches.
int TestApp::logIndex(std::string_view fragment) const {
    for (std::size_t i = 0; i < log_.size(); ++i) {
        if (log_[i].find(fragment) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

} // namespace tromo::testing
