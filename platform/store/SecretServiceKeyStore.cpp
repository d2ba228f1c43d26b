#include "platform/store/SecretServiceKeyStore.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <libsecret/secret.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace tromo::platform {

namespace {

constexpr const char* kServiceName = "org.freedesktop.secrets";
// How long the bus may take to say whether the service is there.
constexpr int kBusQueryMs = 500;

const SecretSchema* sealingKeySchema() {
    static const SecretSchema schema = {
        "org.tesselon.TromoHVL.SealingKey",
        SECRET_SCHEMA_NONE,
        {{"folder", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    };
    return &schema;
}

// A GError that frees itself.
struct GErrorHolder {
    GError* error = nullptr;
    ~GErrorHolder() {
        if (error)
            g_error_free(error);
    }
    GErrorHolder() = default;
    GErrorHolder(const GErrorHolder&) = delete;
    GErrorHolder& operator=(const GErrorHolder&) = delete;
    std::string message() const { return error && error->message ? error->message : "unknown reason"; }
};

// Cancels the call in progress when it takes longer than the limit, from a thread of its own: libsecret's
// blocking calls run their own main loop, and D-Bus would otherwise wait 25 seconds.
class CallWatchdog {
public:
    explicit CallWatchdog(std::chrono::milliseconds limit)
        : cancellable_(g_cancellable_new()), thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!finished_.wait_for(lock, limit, [this] { return done_; }))
                  g_cancellable_cancel(cancellable_);
          }) {}
    ~CallWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_one();
        thread_.join();
        g_object_unref(cancellable_);
    }
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

    GCancellable* cancellable() const { return cancellable_; }
    bool cancelled() const { return g_cancellable_is_cancelled(cancellable_); }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};

// Whether this login session has a bus at all. Without one, GLib would try to start a bus of its own for
// an X display (and complain on the terminal); a headless machine has neither.
bool sessionBusConfigured() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat info {};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// An answer of the bus itself, of the given type, or none when it does not answer so in time.
GVariant* askBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType) {
    GErrorHolder error;
    GVariantType* type = g_variant_type_new(replyType);
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters, type,
                                                  G_DBUS_CALL_FLAGS_NONE, kBusQueryMs, nullptr, &error.error);
    g_variant_type_free(type);
    return reply;
}

bool serviceReachable(GDBusConnection* bus) {
    if (GVariant* owned = askBus(bus, "NameHasOwner", g_variant_new("(s)", kServiceName), "(b)")) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        if (has)
            return true;
    }
    // Not running, but the bus may start it on the first call.
    GVariant* names = askBus(bus, "ListActivatableNames", nullptr, "(as)");
    if (!names)
        return false;
    bool activatable = false;
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    while (!activatable && g_variant_iter_next(iter, "&s", &name))
        activatable = g_strcmp0(name, kServiceName) == 0;
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return activatable;
}

Error callFailed(const CallWatchdog& watchdog, const GErrorHolder& error, const char* what) {
    if (watchdog.cancelled())
        return Error::of(Error::Kind::Connection, std::string("the Secret Service did not answer ") + what,
                         "given up after " + std::to_string(SecretServiceKeyStore::kCallLimit.count()) +
                             " ms");
    return Error::of(Error::Kind::Service, std::string("the Secret Service refused ") + what,
                     error.message());
}

std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
    }
    return hex;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// None for text that is not an even number of hexadecimal digits.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace

std::unique_ptr<SecretServiceKeyStore> SecretServiceKeyStore::connect(const std::filesystem::path& folder) {
    if (!sessionBusConfigured())
        return nullptr;
    GErrorHolder error;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error.error);
    if (!bus)
        return nullptr;
    // GLib's shared session connection ends the process when the bus goes away; a keyring is not worth
    // that.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    const bool reachable = serviceReachable(bus);
    g_object_unref(bus);
    if (!reachable)
        return nullptr;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(folder, ec);
    return std::make_unique<SecretServiceKeyStore>((ec ? folder : absolute).lexically_normal().string());
}

Result<std::string> SecretServiceKeyStore::loadKey() {
    GErrorHolder error;
    gchar* hex = nullptr;
    {
        CallWatchdog watchdog(kCallLimit);
        hex = secret_password_lookup_sync(sealingKeySchema(), watchdog.cancellable(), &error.error, "folder",
                                          folder_.c_str(), nullptr);
        if (!hex && error.error)
            return callFailed(watchdog, error, "to look up the sealing key");
    }
    if (!hex)
        return Error::of(Error::Kind::NotFound, "the Secret Service keeps no sealing key for " + folder_);
    auto key = fromHex(hex);
    secret_password_free(hex);
    if (!key)
        return Error::of(Error::Kind::BadData,
                         "the Secret Service keeps a damaged sealing key for " + folder_);
    return std::move(*key);
}

Result<Done> SecretServiceKeyStore::storeKey(std::string_view key) {
    std::string hex = toHex(key);
    GErrorHolder error;
    CallWatchdog watchdog(kCallLimit);
    const std::string label = "Tromo HVL sealing key (" + folder_ + ")";
    const gboolean stored =
        secret_password_store_sync(sealingKeySchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), hex.c_str(),
                                   watchdog.cancellable(), &error.error, "folder", folder_.c_str(), nullptr);
    std::fill(hex.begin(), hex.end(), '\0');
    if (!stored)
        return callFailed(watchdog, error, "to keep the sealing key");
    return Done{};
}

} // namespace tromo::platform
