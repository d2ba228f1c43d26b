/*
 * Answers Firestore-style REST requests from a SQLite table that holds one row for each collection
 * and id. Mounting opens the store, seeds it and then adds the routes. Reads pass the admit check
 * and go straight to the store; writes must also show the operator token, become Write values and
 * are applied together in one transaction. A mutex in the store guards the database connection, as
 * requests arrive on several server threads. The catch-all routes come last, so that they take
 * only what no other route matched.
 */
#include "services/docdb/DocumentDatabaseModule.h"

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "services/docdb/DocumentQuery.h"
#include "services/docdb/ServiceSupport.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <functional>
#include <httplib.h>
#include <limits>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sstream>
#include <variant>

namespace tromo::devstack {

using nlohmann::json;
using platform::CloudDocument;
using platform::CloudMap;
using platform::CloudValue;

namespace {

// The fields column holds a document's fields as REST-encoded JSON text. The primary key is what
// the upsert in putLocked relies on to find an existing document. The seeded table remembers which
// collections were filled, even after their documents are deleted.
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

// Gives the error shape clients parse, such as {"error": {"code": 404, "message": "...", "status":
// "NOT_FOUND"}}.
json firestoreError(int code, std::string_view status, std::string message) {
    return {{"error", {{"code", code}, {"message", std::move(message)}, {"status", std::string(status)}}}};
}

// Sends the same code as HTTP status and in the body. It only fills the response, so a handler has
// to return after calling it.
void replyError(httplib::Response& res, int code, std::string_view status, std::string message) {
    res.status = code;
    res.set_content(firestoreError(code, status, std::move(message)).dump(), "application/json");
}

// Page tokens are the hex of the last id handed out, so that a page goes on after it.
std::string toHex(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps bytes above 127 from turning negative, which would put the index
    // outside the digits. The id "a1" becomes "6131".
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
        // The pointer check catches a pair such as "6g", where parsing stops after one good digit
        // without reporting an error. An empty token passes and decodes to an empty id, which
        // means the first page.
        if (ec != std::errc() || ptr != hex.data() + i + 2)
            return std::nullopt;
        out.push_back(static_cast<char>(value));
    }
    return out;
}

} // namespace

// The SQLite side of the module. Methods ending in Locked expect the caller to hold the mutex, and
// the others take it themselves. The mutex is not recursive, so code that already holds it, such
// as the callback of transact, must use the Locked forms.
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
        // On a conflict only the fields and the update time are replaced, so a document keeps its
        // first creation time. A new row gets the same time in both columns.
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
        return removeLocked(collection, id);
    }

    bool removeLocked(const std::string& collection, const std::string& id) {
        auto statement = db.prepare("DELETE FROM documents WHERE collection = ? AND id = ?");
        statement.bind(1, collection).bind(2, id);
        statement.run();
        // Counts the rows the delete just removed, so the answer is false when there was no such
        // document. It has to be read under the same lock, before another statement changes the
        // count.
        return db.changes() > 0;
    }

    struct Row {
        std::string id, fields, createTime, updateTime;
    };

    std::vector<Row> list(const std::string& collection, const std::string& after, int limit) const {
        std::lock_guard lock(mutex);
        // Pages by the last id seen and not by an offset, so documents added or removed between
        // two requests do not shift the next page. An empty `after` starts at the beginning, since
        // any non-empty id sorts after it.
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
        return getLocked(collection, id);
    }

    // Read inside a transaction, this also sees what the same transaction has written so far,
    // which applyWrites depends on.
    std::optional<Row> getLocked(const std::string& collection, const std::string& id) const {
        auto statement = db.prepare(
            "SELECT id, fields, create_time, update_time FROM documents WHERE collection = ? AND id = ?");
        statement.bind(1, collection).bind(2, id);
        if (!statement.step())
            return std::nullopt;
        return Row{statement.text(0), statement.text(1), statement.text(2), statement.text(3)};
    }

    // Runs `writes` as one transaction: all of it lands, or none when it returns false.
    bool transact(const std::function<bool()>& writes) {
        // Held from BEGIN to the end, so no other thread can read a half-done batch or slip a
        // statement of its own into the transaction on the shared connection.
        std::lock_guard lock(mutex);
        db.exec("BEGIN");
        if (!writes()) {
            db.exec("ROLLBACK");
            return false;
        }
        return db.exec("COMMIT");
    }

    std::vector<std::string> collections() const {
        std::lock_guard lock(mutex);
        // Taken from the documents themselves, so a collection disappears from the list with its
        // last document.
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
        // Directory order is unspecified; sorting makes seeding and its log messages come in the
        // same order on each run.
        std::sort(files.begin(), files.end());
        std::lock_guard lock(mutex);
        for (const auto& file : files) {
            // The file name without its extension is the collection, so mods.json fills the
            // collection "mods".
            const std::string collection = file.stem().string();
            auto seeded = db.prepare("SELECT 1 FROM seeded WHERE collection = ?");
            seeded.bind(1, collection);
            // A collection that was seeded before is left alone, which keeps later edits and
            // deletions across restarts. It also means that changes to its seed file have no
            // effect on an existing store.
            if (seeded.step())
                continue;
            const auto text = platform::readFile(file);
            const json data = text ? json::parse(*text, nullptr, false) : json();
            const auto documents = data.is_object() ? data.find("documents") : data.end();
            // An unreadable file, bad JSON and a wrong shape all end here. The collection is not
            // marked as seeded, so a corrected file is picked up at the next start.
            if (!data.is_object() || documents == data.end() || !documents->is_object()) {
                platform::Log::error("docdb: " + file.string() + " is not {\"documents\": {...}}");
                continue;
            }
            // The documents and the seeded mark go into one transaction, so an interrupted start
            // leaves both or neither. It is opened by hand because transact would take the mutex
            // that is already held here.
            db.exec("BEGIN");
            for (const auto& [id, plain] : documents->items()) {
                std::vector<std::string> problems;
                const CloudValue value = CloudValue::fromPlainJson(plain, &problems);
                for (const auto& p : problems)
                    platform::Log::warning("docdb: seed " + collection + "/" + id + ": " + p);
                // An entry that is not an object is skipped with a warning, and the rest of the
                // collection is still stored and marked.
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
    : options_(std::move(options)), store_(std::make_unique<Store>()) {
    // Without a configured token each module makes its own, and writeSettings passes it on to the
    // app. It must be fixed before mounting, because admitWrite compares requests with it.
    if (options_.operatorToken.empty())
        options_.operatorToken = newUuid();
}

// Defined here because destroying the store needs the complete Store type, which this file
// defines.
DocumentDatabaseModule::~DocumentDatabaseModule() = default;

namespace {
json restDocument(const std::string& parent, const DocumentDatabaseModule::Store::Row& row) {
    json fields = json::parse(row.fields, nullptr, false);
    // Stored text that does not parse to an object is shown as a document without fields, so the
    // reply keeps its form.
    if (!fields.is_object())
        fields = json::object();
    return {{"name", parent + "/" + row.id},
            {"fields", std::move(fields)},
            {"createTime", row.createTime},
            {"updateTime", row.updateTime}};
}

using Row = DocumentDatabaseModule::Store::Row;
using Write = DocumentDatabaseModule::Write;
using WriteError = DocumentDatabaseModule::WriteError;

// Decodes a row into the typed form that mask merging and queries work on. Creation and update
// times are not carried over, so callers that need them keep the row.
CloudDocument toDocument(const Row& row) {
    std::vector<std::string> problems;
    CloudDocument document;
    document.id = row.id;
    const json fields = json::parse(row.fields, nullptr, false);
    if (fields.is_object())
        document.fields = platform::decodeRestFields(fields, problems, row.id);
    return document;
}

// Applies the writes in one transaction; the rows written (none for a delete), or why nothing was.
std::variant<std::vector<std::optional<Row>>, WriteError>
applyWrites(DocumentDatabaseModule::Store& store, const std::string& root, const std::vector<Write>& writes) {
    // Gets one entry for each write, in the same order, so a reply can match results to requests
    // by position.
    std::vector<std::optional<Row>> written;
    std::optional<WriteError> failure;
    store.transact([&] {
        for (const Write& w : writes) {
            const std::string name = root + w.collection + "/" + w.id;
            // Read for each write within the transaction, so a batch may create a document and
            // then update it under the condition that it exists.
            auto before = store.getLocked(w.collection, w.id);
            // An unset condition checks nothing, true demands an existing document and false
            // demands that there is none. A failed condition also undoes the earlier writes of the
            // batch.
            if (w.exists && *w.exists && !before) {
                failure = WriteError{404, "NOT_FOUND", "No document to update: " + name};
                return false;
            }
            if (w.exists && !*w.exists && before) {
                failure = WriteError{409, "ALREADY_EXISTS", "Document already exists: " + name};
                return false;
            }
            // A write without fields is a delete. Deleting a document that is not there succeeds,
            // unless the write demanded that it exist.
            if (!w.fields) {
                store.removeLocked(w.collection, w.id);
                written.emplace_back();
                continue;
            }
            CloudMap fields = *w.fields;
            // With a mask only the named fields change, and a named field that the body lacks is
            // removed. Stored {a: 1, b: 2, c: 3} with body {a: 5} and mask a, b becomes {a: 5, c:
            // 3}. Without a mask the body replaces the whole document.
            if (w.mask) {
                fields = before ? toDocument(*before).fields : CloudMap{};
                for (const std::string& path : *w.mask) {
                    if (const platform::CloudValue* value = w.fields->find(path))
                        fields.set(path, *value);
                    else
                        fields.erase(path);
                }
            }
            store.putLocked(w.collection, w.id, fields);
            // Read back so that the reply carries the stored times, including the original
            // creation time of an updated document.
            written.push_back(store.getLocked(w.collection, w.id));
        }
        return true;
    });
    if (failure)
        return *failure;
    return written;
}

// A document name of this project's database ("projects/P/databases/(default)/documents/C/ID") as its
// collection and id; none for any other.
std::optional<std::pair<std::string, std::string>> splitName(std::string_view name, std::string_view root) {
    if (name.substr(0, root.size()) != root)
        return std::nullopt;
    const std::string_view rest = name.substr(root.size());
    const auto slash = rest.find('/');
    // Exactly two non-empty parts are accepted: "mods/m1" gives the pair, while "mods", "/m1",
    // "mods/" and "mods/m1/x" are refused.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 >= rest.size() ||
        rest.find('/', slash + 1) != std::string_view::npos)
        return std::nullopt;
    return std::pair{std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1))};
}

// The fields of a REST document body; none (with a reply) when it is not one.
std::optional<CloudMap> bodyFields(const json& body, httplib::Response& res) {
    // A body without a fields member is accepted as an empty document; only a member of the wrong
    // type is refused.
    if (!body.is_object() || (body.contains("fields") && !body["fields"].is_object())) {
        replyError(res, 400, "INVALID_ARGUMENT", "the body must be a document with a fields object");
        return std::nullopt;
    }
    std::vector<std::string> problems;
    CloudMap fields = platform::decodeRestFields(body.value("fields", json::object()), problems, "fields");
    // A single field that cannot be decoded refuses the whole body, so nothing is stored in part.
    // The reply names the first problem.
    if (!problems.empty()) {
        replyError(res, 400, "INVALID_ARGUMENT", "Invalid value: " + problems.front());
        return std::nullopt;
    }
    return fields;
}

std::optional<bool> existsParam(const httplib::Request& req) {
    // A missing parameter sets no condition, which differs from false: false demands that the
    // document does not exist yet. Values other than "true" count as false.
    if (!req.has_param("currentDocument.exists"))
        return std::nullopt;
    return req.get_param_value("currentDocument.exists") == "true";
}

std::optional<std::vector<std::string>> maskParam(const httplib::Request& req) {
    // The parameter is repeated once for each field. With none, the result is no mask at all,
    // which makes the write replace the whole document.
    const std::size_t count = req.get_param_value_count("updateMask.fieldPaths");
    if (count == 0)
        return std::nullopt;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i)
        paths.push_back(req.get_param_value("updateMask.fieldPaths", i));
    return paths;
}
} // namespace

void DocumentDatabaseModule::mount(httplib::Server& server, const DevstackContext& context) {
    const std::filesystem::path file =
        context.dataDir.empty() ? std::filesystem::path() : context.dataDir / "docdb.sqlite3";
    // On failure no routes are added, so this service stays unavailable while the other modules
    // can still be mounted.
    if (!store_->open(file)) {
        platform::Log::error("docdb: cannot open the store " + file.string());
        return;
    }
    // Done before the routes are added, so that the first request already finds the seeded
    // documents.
    store_->seed(options_.seedDir / "docdb");

    // Checks the peer, the project and the database of a request; false once it has replied.
    auto admit = [this](const httplib::Request& req, httplib::Response& res) {
        // Relies on each route capturing the project first and the database second; a new route
        // that uses this check must keep those two groups in front. The handlers copy the lambda,
        // because they run after mount has returned.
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
                       // Comparing the end pointer refuses text such as "10x", of which only the
                       // start is a number. A size of 0 is allowed and means the same as none: the
                       // configured maximum.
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
                   // Asks for one row more than the page holds to learn whether another page
                   // follows. With ids a to e and a size of 2, the first request reads a, b and c,
                   // returns a and b, and hands out the token of b. The third request finds only e
                   // and gives no token.
                   auto rows = store_->list(collection, after, pageSize + 1);
                   const bool more = static_cast<int>(rows.size()) > pageSize;
                   if (more)
                       rows.resize(static_cast<std::size_t>(pageSize));
                   const std::string parent =
                       "projects/" + options_.projectId + "/databases/(default)/documents/" + collection;
                   json body = json::object();
                   // An empty page leaves the documents member out instead of sending an empty
                   // list.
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
    // The start of document names as they stand in bodies and replies. It has no leading slash and
    // ends in one, which splitName relies on when it cuts the rest in two.
    const std::string root = "projects/" + options_.projectId + "/databases/(default)/documents/";
    // The URL side of the same path, used as a pattern: groups 1 and 2 feed admit, and the routes
    // that add a collection and an id find them in groups 3 and 4.
    const std::string base = R"(/docdb/v1/projects/([^/]+)/databases/([^/]+)/documents)";

    // Admits a write: a loopback peer of this database that shows the operator token.
    auto admitWrite = [this, admit](const httplib::Request& req, httplib::Response& res) {
        if (!admit(req, res))
            return false;
        const std::string authorization = req.get_header_value("Authorization");
        // No credential at all answers 401, a wrong one 403. Reads skip this check and need only
        // admit.
        if (authorization.empty()) {
            replyError(
                res, 401, "UNAUTHENTICATED",
                "Request is missing required authentication credential. Expected OAuth 2 access token.");
            return false;
        }
        if (authorization != "Bearer " + options_.operatorToken) {
            replyError(res, 403, "PERMISSION_DENIED", "Missing or insufficient permissions.");
            return false;
        }
        return true;
    };
    auto parseBody = [](const httplib::Request& req, httplib::Response& res) -> std::optional<json> {
        json body = json::parse(req.body, nullptr, false);
        // Parsing runs without exceptions, so malformed JSON shows up as a discarded value and
        // gets a 400 reply here.
        if (body.is_discarded()) {
            replyError(res, 400, "INVALID_ARGUMENT", "Invalid JSON payload received.");
            return std::nullopt;
        }
        return body;
    };
    // Runs the writes and answers with what `reply` makes of the rows written.
    auto write = [this, root](const std::vector<Write>& writes, httplib::Response& res,
                              const std::function<json(const std::vector<std::optional<Row>>&)>& reply) {
        auto outcome = applyWrites(*store_, root, writes);
        // A failed condition is answered with its own code, and `reply` is not called, so it can
        // count on one row entry for each write.
        if (const auto* failure = std::get_if<WriteError>(&outcome)) {
            replyError(res, failure->code, failure->status, failure->message);
            return;
        }
        res.set_content(reply(std::get<0>(outcome)).dump(), "application/json");
    };
    auto documentReply = [root](const Write& w) {
        // Holds copies, since the returned function is used after this call has ended. It reads
        // only the first entry and therefore suits requests with a single write; a delete answers
        // with an empty object.
        return [root, w](const std::vector<std::optional<Row>>& rows) {
            return rows.front() ? restDocument(root + w.collection, *rows.front()) : json::object();
        };
    };

    server.Patch(base + R"(/([^/]+)/([^/]+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (!admitWrite(req, res))
            return;
        const auto body = parseBody(req, res);
        const auto fields = body ? bodyFields(*body, res) : std::nullopt;
        if (!fields)
            return;
        // Without an exists condition a patch also creates a missing document; with a mask, it
        // then starts from no fields.
        const Write w{req.matches[3], req.matches[4], *fields, maskParam(req), existsParam(req)};
        write({w}, res, documentReply(w));
    });

    // The pattern leaves out colons, so a path with a colon in its last part is not taken for a
    // collection to create in.
    server.Post(base + R"(/([^/:]+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (!admitWrite(req, res))
            return;
        const auto body = parseBody(req, res);
        const auto fields = body ? bodyFields(*body, res) : std::nullopt;
        if (!fields)
            return;
        std::string id = req.has_param("documentId") ? req.get_param_value("documentId") : newUuid();
        // A slash would add a part to the document name, which splitName could no longer take
        // apart. An id given but empty is refused, whereas a missing one is generated.
        if (id.empty() || id.find('/') != std::string::npos) {
            replyError(res, 400, "INVALID_ARGUMENT", "Document id \"" + id + "\" is invalid.");
            return;
        }
        // The false condition makes this create only: an id already in use answers 409 and leaves
        // the stored document unchanged.
        const Write w{req.matches[3], std::move(id), *fields, std::nullopt, false};
        write({w}, res, documentReply(w));
    });

    server.Delete(base + R"(/([^/]+)/([^/]+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (!admitWrite(req, res))
            return;
        // Carries no fields, which marks it as a delete. Repeating it succeeds each time, unless
        // the request demands that the document exist.
        const Write w{req.matches[3], req.matches[4], std::nullopt, std::nullopt, existsParam(req)};
        write({w}, res, documentReply(w));
    });

    server.Post(base + ":commit", [=](const httplib::Request& req, httplib::Response& res) {
        if (!admitWrite(req, res))
            return;
        const auto body = parseBody(req, res);
        if (!body)
            return;
        // A missing list counts as an empty one, so such a commit succeeds with no results.
        if (!body->is_object() || !body->value("writes", json::array()).is_array()) {
            replyError(res, 400, "INVALID_ARGUMENT", "writes must be a list");
            return;
        }
        // All entries are checked and collected before the first is applied, so one malformed
        // entry refuses the commit with nothing written.
        std::vector<Write> writes;
        for (const json& entry : body->value("writes", json::array())) {
            Write w;
            const json* target = nullptr;
            if (entry.is_object() && entry.contains("update") && entry["update"].is_object()) {
                target = &entry["update"];
                const auto fields = bodyFields(*target, res);
                if (!fields)
                    return;
                w.fields = *fields;
                if (entry.contains("updateMask"))
                    w.mask = entry["updateMask"].value("fieldPaths", std::vector<std::string>{});
            } else if (entry.is_object() && entry.contains("delete") && entry["delete"].is_string()) {
                target = &entry;
            } else {
                replyError(res, 400, "INVALID_ARGUMENT", "each write is an update or a delete");
                return;
            }
            // A delete holds the bare document name, while an update holds it inside its document.
            const json& nameNode = entry.contains("delete") ? entry["delete"] : target->value("name", json());
            const auto name =
                nameNode.is_string() ? splitName(nameNode.get<std::string>(), root) : std::nullopt;
            if (!name) {
                replyError(res, 400, "INVALID_ARGUMENT",
                           "Document name \"" + nameNode.dump() + "\" is invalid.");
                return;
            }
            std::tie(w.collection, w.id) = *name;
            // Set only when the entry states the condition, because an unset value means no check.
            if (entry.contains("currentDocument") && entry["currentDocument"].contains("exists"))
                w.exists = entry["currentDocument"].value("exists", false);
            writes.push_back(std::move(w));
        }
        write(writes, res, [](const std::vector<std::optional<Row>>& rows) {
            json results = json::array();
            const std::string now = nowText();
            // Results follow the order of the writes; a delete has no update time and gives an
            // empty object.
            for (const auto& row : rows)
                results.push_back(row ? json{{"updateTime", row->updateTime}} : json::object());
            return json{{"writeResults", std::move(results)}, {"commitTime", now}};
        });
    });

    server.Post(base + ":batchGet", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (!admit(req, res))
            return;
        const auto body = parseBody(req, res);
        if (!body)
            return;
        if (!body->is_object() || !body->value("documents", json()).is_array()) {
            replyError(res, 400, "INVALID_ARGUMENT", "documents must be a list of names");
            return;
        }
        json answers = json::array();
        const std::string now = nowText();
        // Answers follow the order of the names. A document that does not exist is reported as
        // missing within a successful reply, but a malformed name refuses the whole request. Each
        // document is read under its own lock, so a write may land between two of them.
        for (const json& nameNode : (*body)["documents"]) {
            const auto name =
                nameNode.is_string() ? splitName(nameNode.get<std::string>(), root) : std::nullopt;
            if (!name) {
                replyError(res, 400, "INVALID_ARGUMENT",
                           "Document name \"" + nameNode.dump() + "\" is invalid.");
                return;
            }
            if (auto row = store_->get(name->first, name->second))
                answers.push_back({{"found", restDocument(root + name->first, *row)}, {"readTime", now}});
            else
                answers.push_back({{"missing", nameNode}, {"readTime", now}});
        }
        res.set_content(answers.dump(), "application/json");
    });

    server.Post(base + ":runQuery", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (!admit(req, res))
            return;
        const auto body = parseBody(req, res);
        if (!body)
            return;
        if (!body->is_object() || !body->contains("structuredQuery")) {
            replyError(res, 400, "INVALID_ARGUMENT", "a structuredQuery is required");
            return;
        }
        const auto query = DocumentQuery::parse((*body)["structuredQuery"]);
        if (!query) {
            replyError(res, 400, "INVALID_ARGUMENT", query.error().message);
            return;
        }
        std::vector<CloudDocument> documents;
        std::map<std::string, Row> rows;
        // Loads the whole collection, because filtering happens in DocumentQuery and not in SQL.
        // The rows are kept by id beside the decoded documents, so that the answers can carry the
        // stored fields and times.
        for (auto& row : store_->list(query->collection(), "", std::numeric_limits<int>::max())) {
            // Has to come before the next statement, which moves the row away.
            documents.push_back(toDocument(row));
            rows.emplace(row.id, std::move(row));
        }
        json answers = json::array();
        const std::string now = nowText();
        for (const CloudDocument& d : query->run(std::move(documents)))
            answers.push_back(
                {{"document", restDocument(root + query->collection(), rows.at(d.id))}, {"readTime", now}});
        // A query without matches still answers with one element that holds just the read time, so
        // the list is never empty.
        if (answers.empty())
            answers.push_back({{"readTime", now}});
        res.set_content(answers.dump(), "application/json");
    });

    // Anything else under the database's prefix is an unknown route, answered as the service does.
    const auto unknown = [](const httplib::Request& req, httplib::Response& res) {
        replyError(res, 404, "NOT_FOUND", "Unknown route: " + req.method + " " + req.path);
    };
    // The server tries its routes in the order they were added, so these must stay after the
    // specific ones. The pattern takes /docdb itself and all paths below it.
    for (const auto& add : {&httplib::Server::Get, &httplib::Server::Post, &httplib::Server::Put})
        (server.*add)(R"(/docdb(/.*)?)", unknown);
    server.Patch(R"(/docdb(/.*)?)", unknown);
    server.Delete(R"(/docdb(/.*)?)", unknown);
}

void DocumentDatabaseModule::writeSettings(json& settings, const DevstackContext& context) const {
    settings["cloudDbProjectId"] = options_.projectId;
    // The same token that admitWrite expects, so an app started with these settings may write.
    settings["cloudDbOperatorToken"] = options_.operatorToken;
    settings["cloudDbEndpoint"] = context.baseUrl + "/docdb/";
}

void DocumentDatabaseModule::setDocument(const std::string& collection, const std::string& id,
                                         const CloudMap& fields) {
    // Goes straight to the store, without the token or any condition, and replaces the whole
    // document.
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
    // Takes the same path as a reply to a client, encoded and then decoded again, so that the
    // times come along with the fields. The name is built from the collection alone, without the
    // project's prefix.
    return platform::decodeRestDocument(restDocument(collection, *row), problems);
}

std::vector<std::string> DocumentDatabaseModule::collections() const {
    return store_->collections();
}

} // namespace tromo::devstack
