#include "services/docdb/DocumentDatabaseModule.h"

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "services/docdb/ServiceSupport.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <sqlite3.h>
#include <sstream>

namespace tromo::devstack {

using nlohmann::json;
using platform::CloudDocument;
using platform::CloudMap;
using platform::CloudValue;

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS documents (
    collection TEXT NOT NULL,
    id TEXT NOT NULL,
    fields TEXT NOT NULL,
    create_time TEXT NOT NULL,
    update_time TEXT NOT NULL,
    PRIMARY KEY (collection, id)
);
CREATE TABLE IF NOT EXISTS seeded (collection TEXT PRIMARY KEY);
)";

json firestoreError(int code, std::string_view status, std::string message) {
    return {{"error", {{"code", code}, {"message", std::move(message)}, {"status", std::string(status)}}}};
}

void replyError(httplib::Response& res, int code, std::string_view status, std::string message) {
    res.status = code;
    res.set_content(firestoreError(code, status, std::move(message)).dump(), "application/json");
}

// Page tokens are the hex of the last id handed out, so that a page goes on after it.
std::string toHex(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (ec != std::errc() || ptr != hex.data() + i + 2)
            return std::nullopt;
        out.push_back(static_cast<char>(value));
    }
    return out;
}

} // namespace

struct DocumentDatabaseModule::Store {
    mutable std::mutex mutex;
    Sqlite db;

    bool open(const std::filesystem::path& file) {
        std::lock_guard lock(mutex);
        if (!db.open(file))
            return false;
        return db.exec(kSchema);
    }

    void put(const std::string& collection, const std::string& id, const CloudMap& fields) {
        std::lock_guard lock(mutex);
        putLocked(collection, id, fields);
    }

    void putLocked(const std::string& collection, const std::string& id, const CloudMap& fields) {
        const std::string now = nowText();
        auto statement = db.prepare(
            "INSERT INTO documents (collection, id, fields, create_time, update_time) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (collection, id) DO UPDATE SET fields = excluded.fields, update_time = "
            "excluded.update_time");
        statement.bind(1, collection)
            .bind(2, id)
            .bind(3, platform::encodeRestFields(fields).dump())
            .bind(4, now)
            .bind(5, now);
        statement.run();
    }

    bool remove(const std::string& collection, const std::string& id) {
        std::lock_guard lock(mutex);
        auto statement = db.prepare("DELETE FROM documents WHERE collection = ? AND id = ?");
        statement.bind(1, collection).bind(2, id);
        statement.run();
        return db.changes() > 0;
    }

    struct Row {
        std::string id, fields, createTime, updateTime;
    };

    std::vector<Row> list(const std::string& collection, const std::string& after, int limit) const {
        std::lock_guard lock(mutex);
        auto statement = db.prepare("SELECT id, fields, create_time, update_time FROM documents WHERE "
                                    "collection = ? AND id > ? ORDER BY id LIMIT ?");
        statement.bind(1, collection).bind(2, after).bind(3, limit);
        std::vector<Row> rows;
        while (statement.step())
            rows.push_back({statement.text(0), statement.text(1), statement.text(2), statement.text(3)});
        return rows;
    }

    std::optional<Row> get(const std::string& collection, const std::string& id) const {
        std::lock_guard lock(mutex);
        auto statement = db.prepare(
            "SELECT id, fields, create_time, update_time FROM documents WHERE collection = ? AND id = ?");
        statement.bind(1, collection).bind(2, id);
        if (!statement.step())
            return std::nullopt;
        return Row{statement.text(0), statement.text(1), statement.text(2), statement.text(3)};
    }

    std::vector<std::string> collections() const {
        std::lock_guard lock(mutex);
        auto statement = db.prepare("SELECT DISTINCT collection FROM documents ORDER BY collection");
        std::vector<std::string> names;
        while (statement.step())
            names.push_back(statement.text(0));
        return names;
    }

    // Seeds each collection of the folder once in the life of the store.
    void seed(const std::filesystem::path& folder) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            platform::Log::warning("docdb: no seed folder at " + folder.string());
            return;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() == ".json")
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        std::lock_guard lock(mutex);
        for (const auto& file : files) {
            const std::string collection = file.stem().string();
            auto seeded = db.prepare("SELECT 1 FROM seeded WHERE collection = ?");
            seeded.bind(1, collection);
            if (seeded.step())
                continue;
            const auto text = platform::readFile(file);
            const json data = text ? json::parse(*text, nullptr, false) : json();
            const auto documents = data.is_object() ? data.find("documents") : data.end();
            if (!data.is_object() || documents == data.end() || !documents->is_object()) {
                platform::Log::error("docdb: " + file.string() + " is not {\"documents\": {...}}");
                continue;
            }
            db.exec("BEGIN");
            for (const auto& [id, plain] : documents->items()) {
                std::vector<std::string> problems;
                const CloudValue value = CloudValue::fromPlainJson(plain, &problems);
                for (const auto& p : problems)
                    platform::Log::warning("docdb: seed " + collection + "/" + id + ": " + p);
                if (const CloudMap* fields = value.asMap())
                    putLocked(collection, id, *fields);
                else
                    platform::Log::warning("docdb: seed " + collection + "/" + id + " is not an object");
            }
            auto mark = db.prepare("INSERT INTO seeded (collection) VALUES (?)");
            mark.bind(1, collection);
            mark.run();
            db.exec("COMMIT");
        }
    }
};

std::filesystem::path DocumentDatabaseModule::defaultSeedDir() {
    return TROMO_SEED_DIR;
}

DocumentDatabaseModule::DocumentDatabaseModule() : DocumentDatabaseModule(Options{}) {}

DocumentDatabaseModule::DocumentDatabaseModule(Options options)
    : options_(std::move(options)), store_(std::make_unique<Store>()) {}

DocumentDatabaseModule::~DocumentDatabaseModule() = default;

namespace {
json restDocument(const std::string& parent, const DocumentDatabaseModule::Store::Row& row) {
    json fields = json::parse(row.fields, nullptr, false);
    if (!fields.is_object())
        fields = json::object();
    return {{"name", parent + "/" + row.id},
            {"fields", std::move(fields)},
            {"createTime", row.createTime},
            {"updateTime", row.updateTime}};
}
} // namespace

void DocumentDatabaseModule::mount(httplib::Server& server, const DevstackContext& context) {
    const std::filesystem::path file =
        context.dataDir.empty() ? std::filesystem::path() : context.dataDir / "docdb.sqlite3";
    if (!store_->open(file)) {
        platform::Log::error("docdb: cannot open the store " + file.string());
        return;
    }
    store_->seed(options_.seedDir / "docdb");

    // Checks the peer, the project and the database of a request; false once it has replied.
    auto admit = [this](const httplib::Request& req, httplib::Response& res) {
        if (!isLoopback(req.remote_addr)) {
            replyError(res, 403, "PERMISSION_DENIED", "only loopback clients are served");
            return false;
        }
        if (req.matches[1] != options_.projectId) {
            replyError(res, 404, "NOT_FOUND",
                       "Project '" + std::string(req.matches[1]) + "' does not exist.");
            return false;
        }
        if (req.matches[2] != "(default)") {
            replyError(res, 404, "NOT_FOUND",
                       "The database " + std::string(req.matches[2]) + " does not exist.");
            return false;
        }
        return true;
    };

    server.Get(R"(/docdb/v1/projects/([^/]+)/databases/([^/]+)/documents/([^/]+))",
               [this, admit](const httplib::Request& req, httplib::Response& res) {
                   if (!admit(req, res))
                       return;
                   const std::string collection = req.matches[3];
                   int pageSize = options_.maxPageSize;
                   if (req.has_param("pageSize")) {
                       const std::string text = req.get_param_value("pageSize");
                       int value = 0;
                       auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
                       if (ec != std::errc() || ptr != text.data() + text.size() || value < 0) {
                           replyError(res, 400, "INVALID_ARGUMENT",
                                      "pageSize must be a non-negative integer");
                           return;
                       }
                       if (value > 0)
                           pageSize = std::min(value, options_.maxPageSize);
                   }
                   std::string after;
                   if (req.has_param("pageToken")) {
                       auto decoded = fromHex(req.get_param_value("pageToken"));
                       if (!decoded) {
                           replyError(res, 400, "INVALID_ARGUMENT", "invalid page token");
                           return;
                       }
                       after = std::move(*decoded);
                   }
                   auto rows = store_->list(collection, after, pageSize + 1);
                   const bool more = static_cast<int>(rows.size()) > pageSize;
                   if (more)
                       rows.resize(static_cast<std::size_t>(pageSize));
                   const std::string parent =
                       "projects/" + options_.projectId + "/databases/(default)/documents/" + collection;
                   json body = json::object();
                   if (!rows.empty()) {
                       json documents = json::array();
                       for (const auto& row : rows)
                           documents.push_back(restDocument(parent, row));
                       body["documents"] = std::move(documents);
                   }
                   if (more)
                       body["nextPageToken"] = toHex(rows.back().id);
                   res.set_content(body.dump(), "application/json");
               });

    server.Get(R"(/docdb/v1/projects/([^/]+)/databases/([^/]+)/documents/([^/]+)/([^/]+))",
               [this, admit](const httplib::Request& req, httplib::Response& res) {
                   if (!admit(req, res))
                       return;
                   const std::string collection = req.matches[3], id = req.matches[4];
                   auto row = store_->get(collection, id);
                   const std::string parent =
                       "projects/" + options_.projectId + "/databases/(default)/documents/" + collection;
                   if (!row) {
                       replyError(res, 404, "NOT_FOUND", "Document \"" + parent + "/" + id + "\" not found.");
                       return;
                   }
                   res.set_content(restDocument(parent, *row).dump(), "application/json");
               });
}

void DocumentDatabaseModule::writeSettings(json& settings, const DevstackContext& context) const {
    settings["cloudDbProjectId"] = options_.projectId;
    settings["cloudDbEndpoint"] = context.baseUrl + "/docdb/";
}

void DocumentDatabaseModule::setDocument(const std::string& collection, const std::string& id,
                                         const CloudMap& fields) {
    store_->put(collection, id, fields);
}

bool DocumentDatabaseModule::removeDocument(const std::string& collection, const std::string& id) {
    return store_->remove(collection, id);
}

std::optional<CloudDocument> DocumentDatabaseModule::document(const std::string& collection,
                                                              const std::string& id) const {
    auto row = store_->get(collection, id);
    if (!row)
        return std::nullopt;
    std::vector<std::string> problems;
    return platform::decodeRestDocument(restDocument(collection, *row), problems);
}

std::vector<std::string> DocumentDatabaseModule::collections() const {
    return store_->collections();
}

} // namespace tromo::devstack
