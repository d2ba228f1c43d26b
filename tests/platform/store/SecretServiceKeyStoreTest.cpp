#include "platform/store/SecretServiceKeyStore.h"

#include "platform/engine/Log.h"
#include "platform/store/SealedSecureStore.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace tromo::platform;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the length of a scope, or removes it (none).
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct SecretService : ::testing::Test {
    SecretService() {
        std::string pattern = (fs::temp_directory_path() / "tromo-keyring-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        previous = Log::setSink([this](LogLevel, std::string_view line) { log.emplace_back(line); });
    }
    ~SecretService() override {
        Log::setSink(std::move(previous));
        if (keyring > 0) {
            ::kill(keyring, SIGTERM);
            ::waitpid(keyring, nullptr, 0);
        }
        if (daemon > 0) {
            ::kill(daemon, SIGTERM);
            ::waitpid(daemon, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    // A session bus of this test's own, on which nothing provides the Secret Service; its address.
    std::string startPrivateBus() {
        const fs::path config = dir / "bus.conf";
        const std::string address = "unix:path=" + (dir / "bus").string();
        std::ofstream(config)
            << "<busconfig><type>session</type><listen>" << address
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>";
        const std::string configArgument = "--config-file=" + config.string();
        std::vector<char*> argv = {const_cast<char*>("dbus-daemon"),
                                   const_cast<char*>(configArgument.c_str()), const_cast<char*>("--nofork"),
                                   nullptr};
        if (posix_spawnp(&daemon, "dbus-daemon", nullptr, nullptr, argv.data(), environ) != 0)
            return {};
        for (int i = 0; i < 500 && !fs::exists(dir / "bus"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(dir / "bus") ? address : std::string();
    }

    // GNOME Keyring's Secret Service on that bus, its keyrings under this test's folder, the login
    // keyring made and unlocked with a password handed over on its standard input. False when it does
    // not come up.
    bool startKeyring() {
        int input[2];
        if (::pipe(input) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        std::vector<char*> argv = {
            const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"),
            const_cast<char*>("--components=secrets"), const_cast<char*>("--unlock"), nullptr};
        const bool spawned =
            posix_spawnp(&keyring, "gnome-keyring-daemon", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        constexpr std::string_view password = "keyring-of-a-test";
        const bool told = spawned && ::write(input[1], password.data(), password.size()) ==
                                         static_cast<ssize_t>(password.size());
        ::close(input[1]);
        if (!told)
            return false;
        for (int i = 0; i < 500; ++i) {
            if (SecretServiceKeyStore::connect(dir))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    fs::path dir;
    std::vector<std::string> log;
    Log::Sink previous;
    pid_t daemon = -1;
    pid_t keyring = -1;
};

} // namespace

// Headless machines and CI: no session bus, or one that is not there. The key file serves, and nothing
// is said about it, neither in the log nor on the terminal.
TEST_F(SecretService, WithoutASessionBusThereIsNoneAndTheKeyFileServesQuietly) {
    const struct {
        const char* what;
        std::optional<std::string> address;
    } cases[] = {
        {"no bus at all", std::nullopt},
        {"a bus address that leads nowhere",
         "unix:path=" + (fs::temp_directory_path() / "no-such-bus").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir.string());
        ::testing::internal::CaptureStderr();
        auto keeper = SecretServiceKeyStore::connect(dir);
        EXPECT_EQ(keeper, nullptr);
        SealedSecureStore store(dir / "data", std::move(keeper));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::KeyFile);
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

// A session bus on which nothing provides the Secret Service, nor can be started to: none, at once. Once
// something holds the service's name but does not speak its protocol, asking it fails, and the key
// file serves.
TEST_F(SecretService, OnABusWithoutTheServiceThereIsNoneAndAServiceThatFailsLeavesTheKeyFile) {
    const std::string address = startPrivateBus();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
    EXPECT_EQ(SecretServiceKeyStore::connect(dir), nullptr);

    GError* error = nullptr;
    GDBusConnection* impostor = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(impostor, nullptr) << (error ? error->message : "");
    GVariant* owned = g_dbus_connection_call_sync(impostor, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.secrets", 0u),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    ASSERT_NE(owned, nullptr) << (error ? error->message : "");
    g_variant_unref(owned);

    auto keeper = SecretServiceKeyStore::connect(dir);
    ASSERT_NE(keeper, nullptr);
    const auto looked = keeper->loadKey();
    ASSERT_FALSE(looked.ok());
    EXPECT_NE(looked.error().kind, Error::Kind::NotFound);
    SealedSecureStore store(dir / "data", std::move(keeper));
    EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::KeyFile);
    store.set("USER_ID_TOKEN", "value");
    EXPECT_EQ(store.get("USER_ID_TOKEN"), "value");

    // From now on the name's holder takes every call and never answers, as a hung service would: the
    // call is given up after its limit instead of D-Bus's 25 seconds.
    const guint silence = g_dbus_connection_add_filter(
        impostor,
        [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) -> GDBusMessage* {
            if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
                g_object_unref(message);
                return nullptr;
            }
            return message;
        },
        nullptr, nullptr);
    const auto unanswered = SecretServiceKeyStore(fs::absolute(dir).string()).loadKey();
    ASSERT_FALSE(unanswered.ok());
    // Told apart from the bus's own time-out, which would come as the service's failure.
    EXPECT_EQ(unanswered.error().kind, Error::Kind::Connection) << unanswered.error().describe();
    g_dbus_connection_remove_filter(impostor, silence);
    g_dbus_connection_close_sync(impostor, nullptr, nullptr);
    g_object_unref(impostor);
}

// A real Secret Service, in a session of the test's own: the key goes into the keyring, no key file is
// written, and the next run opens the store with the key from the keyring.
TEST_F(SecretService, GnomeKeyringKeepsTheSealingKeyBetweenRuns) {
    if (::system("command -v gnome-keyring-daemon > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "gnome-keyring-daemon is missing: scripts/deps.txt lists the package gnome-keyring";
    const std::string address = startPrivateBus();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
    ScopedEnv home("HOME", dir.string());
    ScopedEnv data("XDG_DATA_HOME", (dir / "share").string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.string());
    ASSERT_TRUE(startKeyring()) << "gnome-keyring-daemon did not come up";

    const fs::path folder = dir / "data";
    {
        SealedSecureStore store(folder, SecretServiceKeyStore::connect(folder));
        ASSERT_EQ(store.keySource(), SealedSecureStore::KeySource::Keeper);
        store.set("USER_REFRESH_TOKEN", "a refresh token");
    }
    EXPECT_FALSE(fs::exists(folder / "secure-store.key"));
    EXPECT_TRUE(fs::exists(folder / "secure-store.sealed"));
    {
        SealedSecureStore store(folder, SecretServiceKeyStore::connect(folder));
        EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::Keeper);
        EXPECT_EQ(store.get("USER_REFRESH_TOKEN"), "a refresh token");
    }
    // Another data folder has a key of its own.
    SealedSecureStore other(dir / "other", SecretServiceKeyStore::connect(dir / "other"));
    EXPECT_EQ(other.get("USER_REFRESH_TOKEN"), "");
    for (const std::string& line : log)
        EXPECT_EQ(line.find("warning"), std::string::npos) << line;
}
