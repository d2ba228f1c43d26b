/*
 * Keeps a table of registered devices in SQLite and answers three HTTP routes that add a device,
 * count a session and change its notification setting. Each handler follows one path: readBody
 * checks the JSON, admit checks the peer and the application id, then one statement runs under the
 * store's mutex. A helper that refuses a request has already written the reply, so the handler
 * just returns. The mutex guards the one connection that the handlers share with device and
 * deviceCount. mount opens the database, so it has to run before those two can find anything.
 */
#include "services/docdb/PushRegistrationModule.h"

#include "platform/engine/Log.h"
#include "services/docdb/ServiceSupport.h"

#include <httplib.h>
#include <mutex>

namespace tromo::devstack {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;

// IF NOT EXISTS lets mount run this on each start: a table already in the file stays as it is,
// rows included.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS devices (
    id TEXT PRIMARY KEY,
    app_id TEXT NOT NULL,
    device_type INTEGER NOT NULL,
    language TEXT NOT NULL,
    game_version TEXT NOT NULL,
    notification_types INTEGER NOT NULL,
    sessions INTEGER NOT NULL,
    created TEXT NOT NULL,
    updated TEXT NOT NULL
);
)";

void replyErrors(httplib::Response& res, int status, std::string message) {
    res.status = status;
    res.set_content(json{{"errors", json::array({std::move(message)})}}.dump(), "application/json");
}

void replySuccess(httplib::Response& res, json extra = json::object()) {
    extra["success"] = true;
    res.set_content(extra.dump(), "application/json");
}

// What a registration or session body says, checked member by member.
struct Body {
    // Members the request may omit keep these defaults; a missing app_id stays empty and is then
    // compared with the configured id in admit like any other value.
    std::string appId;
    // Optional, because 0 is a valid device_type and must differ from a member that was not sent.
    std::optional<int> deviceType;
    std::string language = "en";
    std::string gameVersion;
    std::optional<int> notificationTypes;
};

// Gives the checked members, or nullopt once it has written a 400 or 413 reply; a caller must then
// return without touching the response.
std::optional<Body> readBody(const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > kMaxBody) {
        replyErrors(res, 413, "the request is too large");
        return std::nullopt;
    }
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
    // so gets the same 400 as an array or a number.
    const json data = json::parse(req.body, nullptr, false);
    if (!data.is_object()) {
        replyErrors(res, 400, "the body must be a JSON object");
        return std::nullopt;
    }
    Body body;
    auto text = [&](const char* name, std::string& out, std::size_t limit) {
        auto it = data.find(name);
        if (it == data.end())
            return true;
        // The limit counts bytes, not characters: 16 two-byte letters are 32 bytes and fail the
        // limit of 16 for language.
        if (!it->is_string() || it->get_ref<const std::string&>().size() > limit) {
            replyErrors(res, 400, std::string(name) + " must be a short text");
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    auto integer = [&](const char* name, std::optional<int>& out, int low, int high) {
        auto it = data.find(name);
        if (it == data.end())
            return true;
        // Compares as long long before narrowing to int: 4294967297 is refused here, while a plain
        // conversion to a 32-bit int would turn it into 1.
        if (!it->is_number_integer() || it->get<long long>() < low || it->get<long long>() > high) {
            replyErrors(res, 400,
                        std::string(name) + " must be an integer from " + std::to_string(low) + " to " +
                            std::to_string(high));
            return false;
        }
        out = it->get<int>();
        return true;
    };
    if (!text("app_id", body.appId, 64) || !text("language", body.language, 16) ||
        !text("game_version", body.gameVersion, 64) || !integer("device_type", body.deviceType, 0, 14) ||
        !integer("notification_types", body.notificationTypes, -99, 1))
        return std::nullopt;
    return body;
}

} // namespace

// The mutex must be held from preparing a statement until its result, including changes(), has
// been read.
struct PushRegistrationModule::Store {
    mutable std::mutex mutex;
    Sqlite db;
};

PushRegistrationModule::PushRegistrationModule() : PushRegistrationModule(Options{}) {}

PushRegistrationModule::PushRegistrationModule(Options options)
    : options_(std::move(options)), store_(std::make_unique<Store>()) {}

PushRegistrationModule::~PushRegistrationModule() = default;

void PushRegistrationModule::mount(httplib::Server& server, const DevstackContext& context) {
    {
        std::lock_guard lock(store_->mutex);
        const auto file =
            context.dataDir.empty() ? std::filesystem::path() : context.dataDir / "push.sqlite3";
        // Without a usable store this returns before any route is added, so no handler here runs
        // against a closed database.
        if (!store_->db.open(file) || !store_->db.exec(kSchema)) {
            platform::Log::error("push: cannot open the store " + file.string());
            return;
        }
    }

    // The peer and the application id; false once it has replied.
    auto admit = [this](const httplib::Request& req, httplib::Response& res, const Body& body) {
        if (!isLoopback(req.remote_addr)) {
            replyErrors(res, 403, "only loopback clients are served");
            return false;
        }
        if (body.appId != options_.appId) {
            replyErrors(res, 400, "app_id not found");
            return false;
        }
        return true;
    };

    // admit is captured by copy because it is local to mount, while this is a raw pointer, so the
    // module must outlive the server's use of the handlers.
    server.Post("/push/api/v1/players", [this, admit](const httplib::Request& req, httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body || !admit(req, res, *body))
            return;
        if (!body->deviceType) {
            replyErrors(res, 400, "device_type is required");
            return;
        }
        const std::string id = newUuid(), now = nowText();
        std::lock_guard lock(store_->mutex);
        // The literal 1 counts the registration itself as the first session; created and updated
        // start with the same time.
        auto insert = store_->db.prepare("INSERT INTO devices (id, app_id, device_type, language, "
                                         "game_version, notification_types, sessions, "
                                         "created, updated) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)");
        insert.bind(1, id).bind(2, body->appId).bind(3, *body->deviceType).bind(4, body->language);
        insert.bind(5, body->gameVersion)
            .bind(6, body->notificationTypes.value_or(0))
            .bind(7, now)
            .bind(8, now);
        if (!insert.run()) {
            replyErrors(res, 500, "the device could not be stored");
            return;
        }
        replySuccess(res, {{"id", id}});
    });

    server.Post(R"(/push/api/v1/players/([^/]+)/on_session)", [this, admit](const httplib::Request& req,
                                                                            httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body || !admit(req, res, *body))
            return;
        std::lock_guard lock(store_->mutex);
        auto update = store_->db.prepare(
            "UPDATE devices SET sessions = sessions + 1, game_version = ?, language = ?, "
            "notification_types = COALESCE(?, notification_types), updated = ? WHERE id = ? AND app_id = ?");
        update.bind(1, body->gameVersion).bind(2, body->language);
        // SQLite reads an unbound parameter as NULL, so COALESCE then keeps the stored value: with
        // 1 stored, a body without notification_types leaves 1.
        if (body->notificationTypes)
            update.bind(3, *body->notificationTypes);
        update.bind(4, nowText()).bind(5, std::string(req.matches[1])).bind(6, body->appId);
        // No changed row means the id is unknown or belongs to another application; both get the
        // same 404. The lock is still held, so changes() counts this update.
        if (!update.run() || store_->db.changes() == 0) {
            replyErrors(res, 404, "No user with this id found");
            return;
        }
        replySuccess(res);
    });

    server.Put(R"(/push/api/v1/players/([^/]+))",
               [this, admit](const httplib::Request& req, httplib::Response& res) {
                   auto body = readBody(req, res);
                   if (!body || !admit(req, res, *body))
                       return;
                   if (!body->notificationTypes) {
                       replyErrors(res, 400, "notification_types is required");
                       return;
                   }
                   std::lock_guard lock(store_->mutex);
                   auto update = store_->db.prepare(
                       "UPDATE devices SET notification_types = ?, updated = ? WHERE id = ? AND app_id = ?");
                   update.bind(1, *body->notificationTypes)
                       .bind(2, nowText())
                       .bind(3, std::string(req.matches[1]))
                       .bind(4, body->appId);
                   if (!update.run() || store_->db.changes() == 0) {
                       replyErrors(res, 404, "No user with this id found");
                       return;
                   }
                   replySuccess(res);
               });
}

void PushRegistrationModule::writeSettings(json& settings, const DevstackContext& context) const {
    settings["pushAppId"] = options_.appId;
    settings["pushEndpoint"] = context.baseUrl + "/push/";
}

// Looks a device up by id alone, whatever its application; the column numbers below follow the
// SELECT list, which has the order of Device's members.
std::optional<PushRegistrationModule::Device> PushRegistrationModule::device(const std::string& id) const {
    std::lock_guard lock(store_->mutex);
    auto select = store_->db.prepare("SELECT id, app_id, device_type, language, game_version, "
                                     "notification_types, sessions FROM devices WHERE id = ?");
    select.bind(1, id);
    if (!select.step())
        return std::nullopt;
    return Device{select.text(0),
                  select.text(1),
                  static_cast<int>(select.integer(2)),
                  select.text(3),
                  select.text(4),
                  static_cast<int>(select.integer(5)),
                  static_cast<int>(select.integer(6))};
}

// Gives 0 when the query fails as well as when the table is empty.
int PushRegistrationModule::deviceCount() const {
    std::lock_guard lock(store_->mutex);
    auto count = store_->db.prepare("SELECT COUNT(*) FROM devices");
    return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

} // namespace tromo::devstack
