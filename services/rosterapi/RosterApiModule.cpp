/*
 * Serves a small roster API from SQLite: tiles, mods, diamond balances, bug reports and account
 * cancellation. mount opens the store if needed and routes each request to handle, which answers
 * newuser and tileinfo without a token, then verifies the token, takes mutex_, refuses cancelled
 * accounts, makes sure the account row exists and picks the endpoint. mutex_ guards the
 * connection, the tile counter and the random draws; helpers that take a database reference expect
 * it to be held. open has to succeed before the store can answer.
 */
#include "services/rosterapi/RosterApiModule.h"

#include "platform/engine/Log.h"
#include "platform/text/TextHelpers.h"
#include "services/docdb/ServiceSupport.h"
#include "services/rosterapi/JwksVerifier.h"

#include <fstream>
#include <httplib.h>

namespace tromo::devstack {

using nlohmann::json;

using Reply = RosterApiModule::Reply;

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;
// What one Add or Subtract may move, and the most an account can hold: the app counts in 32-bit integers.
constexpr std::int64_t kMaxQuantity = 2147483647;

// A tile without a holder has a NULL owner, while a mod without one has an empty owner, and a mod
// on no tile an empty tile_id; the queries below test for exactly these forms. cancelled_accounts
// outlives the accounts row, so a cancelled name stays refused.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    username TEXT PRIMARY KEY,
    tromo_id TEXT NOT NULL,
    email TEXT NOT NULL,
    diamonds INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS tiles (
    id TEXT PRIMARY KEY,
    sku TEXT NOT NULL,
    player TEXT NOT NULL,
    level TEXT NOT NULL,
    season TEXT NOT NULL,
    series TEXT NOT NULL,
    owner TEXT,
    favorite INTEGER NOT NULL DEFAULT 0,
    registered TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS mods (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    type TEXT NOT NULL,
    owner TEXT,
    tile_id TEXT,
    added TEXT NOT NULL DEFAULT '',
    assigned TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS history (
    tile_id TEXT NOT NULL,
    date TEXT NOT NULL,
    action TEXT NOT NULL,
    owner TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS bug_reports (
    received TEXT NOT NULL,
    body TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cancelled_accounts (
    username TEXT PRIMARY KEY
);
)";

Reply reply(int status, const json& body) {
    return {status, body.dump()};
}
Reply apiError(int status, std::string message) {
    return reply(status, json{{"message", std::move(message)}});
}
// Answers with HTTP 200 even when Status names a refusal such as "Tile Not Found"; the caller
// tells outcomes apart by the text.
Reply status(std::string_view text, json extra = json::object()) {
    extra["Status"] = text;
    return reply(200, extra);
}

// "Avery-Brooks_2023-24_S1_ALL-STAR" → player, season, series, level.
struct SkuFields {
    std::string player, season, series, level;
};
// Cuts the SKU at each underscore. The sample above gives four parts, which become "Avery Brooks",
// "2023-24", "1" and "ALL-STAR"; missing parts leave their field empty, and parts after the fourth
// are ignored.
SkuFields splitSku(const std::string& sku) {
    std::vector<std::string> f;
    std::size_t start = 0;
    while (true) {
        const auto at = sku.find('_', start);
        f.push_back(sku.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    SkuFields out;
    // The loop above adds a part even for an empty SKU, so f[0] exists. Only the player loses its
    // hyphens; a season such as 2023-24 keeps its own.
    out.player = f[0];
    for (char& c : out.player)
        if (c == '-')
            c = ' ';
    if (f.size() > 1)
        out.season = f[1];
    // Drops the first character, so "S1" gives "1"; a part of one character or none falls back to
    // "1".
    if (f.size() > 2)
        out.series = f[2].size() > 1 ? f[2].substr(1) : "1";
    if (f.size() > 3)
        out.level = f[3];
    return out;
}

} // namespace

// Guarded as a whole by the module's mutex_. nextTile is the number the next given tile gets; open
// sets it from the stored rows.
struct RosterApiModule::Store {
    Sqlite db;
    bool opened = false;
    int nextTile = 1;
};

RosterApiModule::RosterApiModule(Options options)
    : store_(std::make_unique<Store>()), options_(std::move(options)) {
    // A non-zero seed makes the gold draws repeatable; zero asks for a random one.
    random_.seed(options_.randomSeed ? options_.randomSeed : std::random_device{}());
}

RosterApiModule::~RosterApiModule() = default;

namespace {

std::string nowUtc() {
    return nowText();
}

// q must stand on a row of kTileColumns, as the columns are read by position. It is only read
// here, never stepped, so a caller can go on looping over it while the inner query collects the
// mods attached to the tile.
json tileJson(SqliteStatement& q, const Sqlite& db) {
    // Columns: id, sku, player, level, season, series, favorite, registered.
    json tile = {{"_id", q.text(0)},
                 {"SKU", q.text(1)},
                 {"Player", q.text(2)},
                 {"Level", q.text(3)},
                 {"Season", q.text(4)},
                 {"Series", q.text(5)},
                 {"Favorite", q.integer(6) != 0},
                 {"DateRegistered", q.text(7)},
                 {"Type", "Player"}};
    json mods = json::array();
    auto m =
        db.prepare("SELECT id, code, name, type, added, assigned FROM mods WHERE tile_id = ? ORDER BY id");
    m.bind(1, q.text(0));
    while (m.step())
        mods.push_back({{"_id", m.integer(0)},
                        {"ModID", m.text(1)},
                        {"Name", m.text(2)},
                        {"Type", m.text(3)},
                        {"DateAdded", m.text(4)},
                        {"DateAssigned", m.text(5)}});
    tile["Mods"] = std::move(mods);
    return tile;
}

// tileJson reads these by position, so the two must change together; callers append their own
// WHERE clause.
constexpr const char* kTileColumns =
    "SELECT id, sku, player, level, season, series, favorite, registered FROM tiles";

// Builds the tile afresh from the database, so a call made after an update shows the new state;
// nullopt if there is no such id.
std::optional<json> tileById(const Sqlite& db, const std::string& id) {
    auto q = db.prepare(std::string(kTileColumns) + " WHERE id = ?");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return tileJson(q, db);
}

// Gives two results: exists tells whether the tile is there, and the return value who holds it.
// nullopt with exists true is a tile nobody holds; a NULL owner arrives here as empty text.
std::optional<std::string> ownerOf(const Sqlite& db, const std::string& tileId, bool& exists) {
    auto q = db.prepare("SELECT owner FROM tiles WHERE id = ?");
    q.bind(1, tileId);
    exists = q.step();
    if (!exists)
        return std::nullopt;
    const std::string owner = q.text(0);
    return owner.empty() ? std::nullopt : std::optional<std::string>(owner);
}

// The statement is a temporary that lives until the end of the full expression, so the chain of
// bind calls and run is completed before it is finalized.
void addHistory(const Sqlite& db, const std::string& tileId, std::string_view action,
                const std::string& owner) {
    db.prepare("INSERT INTO history (tile_id, date, action, owner) VALUES (?,?,?,?)")
        .bind(1, tileId)
        .bind(2, nowUtc())
        .bind(3, action)
        .bind(4, owner)
        .run();
}

// OR IGNORE leaves an existing row alone: its id, email and balance do not change, even if the
// token now carries others. A new row starts with 0 diamonds.
void ensureAccount(const Sqlite& db, const std::string& username, const std::string& tromoId,
                   const std::string& email) {
    db.prepare("INSERT OR IGNORE INTO accounts (username, tromo_id, email) VALUES (?,?,?)")
        .bind(1, username)
        .bind(2, tromoId)
        .bind(3, email)
        .run();
}

// A whole number from 1 to kMaxQuantity; none for a fraction, a negative or a larger number.
std::optional<std::int64_t> quantityOf(const json& value) {
    // The JSON parser stores a non-negative integer as unsigned and a negative one as signed, so
    // both kinds are tested. 2.0 is a floating-point value and falls through to nullopt.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n >= 1 && n <= static_cast<std::uint64_t>(kMaxQuantity) ? std::optional<std::int64_t>(n)
                                                                       : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n >= 1 && n <= kMaxQuantity ? std::optional<std::int64_t>(n) : std::nullopt;
    }
    return std::nullopt;
}

bool isCancelled(const Sqlite& db, const std::string& username) {
    auto q = db.prepare("SELECT 1 FROM cancelled_accounts WHERE username = ?");
    q.bind(1, username);
    return q.step();
}

// The caller holds mutex_, which also guards next. A counter of 7 gives "G000000007" and moves on
// to 8. The tile arrives already registered to username, with a matching history entry.
std::string giveTileLocked(Sqlite& db, int& next, const std::string& username, const std::string& sku) {
    char id[16];
    std::snprintf(id, sizeof id, "G%09d", next++);
    const SkuFields f = splitSku(sku);
    db.prepare("INSERT INTO tiles (id, sku, player, level, season, series, owner, registered) VALUES "
               "(?,?,?,?,?,?,?,?)")
        .bind(1, id)
        .bind(2, sku)
        .bind(3, f.player)
        .bind(4, f.level)
        .bind(5, f.season)
        .bind(6, f.series)
        .bind(7, username)
        .bind(8, nowUtc())
        .run();
    addHistory(db, id, "Register", username);
    return id;
}

// A code already in the table is left untouched by OR IGNORE. Missing owner and tile become empty
// strings, not NULL, because the redeem and roster queries compare with ''; added and assigned get
// a time only if there is an owner or a tile respectively.
void addModLocked(const Sqlite& db, const std::string& code, const std::string& name, const std::string& type,
                  std::optional<std::string> owner, std::optional<std::string> tileId) {
    auto q = db.prepare("INSERT OR IGNORE INTO mods (code, name, type, owner, tile_id, added, assigned) "
                        "VALUES (?,?,?,?,?,?,?)");
    q.bind(1, code)
        .bind(2, name)
        .bind(3, type)
        .bind(4, owner.value_or(""))
        .bind(5, tileId.value_or(""))
        .bind(6, owner ? nowUtc() : std::string())
        .bind(7, tileId ? nowUtc() : std::string());
    q.run();
}

} // namespace

// Opens or creates the store and, when it holds no tiles and options_.seed is set, fills it with
// samples. It takes mutex_ once for the whole run and uses the Locked helpers, since giveTile and
// addModCode would take it again.
bool RosterApiModule::open(const std::filesystem::path& dataDir, const std::filesystem::path& contentDir) {
    std::lock_guard lock(mutex_);
    const auto file = dataDir.empty() ? std::filesystem::path() : dataDir / "rosterapi.sqlite3";
    if (!store_->db.open(file) || !store_->db.exec(kSchema)) {
        platform::Log::error("rosterapi: cannot open the store " + file.string());
        return false;
    }
    store_->opened = true;
    Sqlite& db = store_->db;
    {
        // The counter is not stored but rebuilt from the given tiles: three rows G000000001 to
        // G000000003 make it 4. This relies on a released tile keeping its row and losing only its
        // owner.
        auto n = db.prepare("SELECT COUNT(*) FROM tiles WHERE id LIKE 'G%'");
        store_->nextTile = 1 + static_cast<int>(n.step() ? n.integer(0) : 0);
    }
    auto count = db.prepare("SELECT COUNT(*) FROM tiles");
    const bool empty = count.step() && count.integer(0) == 0;
    // Seeding asks for an empty table, so a store on disk keeps its rows on the next start.
    if (!options_.seed || !empty)
        return true;
    // The barcodes printed on the sample pictures: tiles nobody holds yet, each registering once.
    std::ifstream in(contentDir / "config" / "PrintedBarcodes.json");
    // A missing or broken file parses to a discarded value, which is not an array; the sample
    // accounts and mod cards are then made without tiles.
    const json printed = json::parse(in, nullptr, false);
    std::vector<std::string> skus;
    if (printed.is_array()) {
        for (const auto& p : printed) {
            if (!p.is_object() || !p.value("SKU", json()).is_string() ||
                !p.value("Barcode", json()).is_string())
                continue;
            const std::string sku = p["SKU"].get<std::string>(), id = p["Barcode"].get<std::string>();
            const SkuFields f = splitSku(sku);
            db.prepare(
                  "INSERT OR IGNORE INTO tiles (id, sku, player, level, season, series) VALUES (?,?,?,?,?,?)")
                .bind(1, id)
                .bind(2, sku)
                .bind(3, f.player)
                .bind(4, f.level)
                .bind(5, f.season)
                .bind(6, f.series)
                .run();
            skus.push_back(sku);
        }
    }
    // Sample accounts: one holding a tile of every design (every level), with mods assigned and not.
    ensureAccount(db, "collector-1", "TR-1001", "collector1@example.org");
    ensureAccount(db, "collector-2", "TR-1002", "collector2@example.org");
    std::string first;
    for (const std::string& sku : skus) {
        const std::string id = giveTileLocked(db, store_->nextTile, "collector-1", sku);
        if (first.empty())
            first = id;
    }
    if (!first.empty()) {
        addModLocked(db, "MODFIRSTMINT", "First Mint", "First Mint", "collector-1", first);
        addModLocked(db, "MODAUTOGRAPH", "Autograph", "Autograph", "collector-1", std::nullopt);
    }
    if (!skus.empty())
        giveTileLocked(db, store_->nextTile, "collector-2", skus.front());
    // Mod cards nobody has registered yet (twelve characters, as the scanner sends mod codes).
    addModLocked(db, "MVPCARD00001", "MVP", "MVP", std::nullopt, std::nullopt);
    addModLocked(db, "AUTOCARD0001", "Autograph", "Autograph", std::nullopt, std::nullopt);
    return true;
}

// Lists the ids of tiles without an owner; a tile released by Deregister or CancelAccount counts
// again, also one made by giveTile.
std::vector<std::string> RosterApiModule::printedBarcodes() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    auto q = store_->db.prepare("SELECT id FROM tiles WHERE owner IS NULL ORDER BY id");
    while (q.step())
        ids.push_back(q.text(0));
    return ids;
}

void RosterApiModule::addAccount(const std::string& username, const std::string& tromoId, const std::string& email) {
    std::lock_guard lock(mutex_);
    ensureAccount(store_->db, username, tromoId, email);
}

std::string RosterApiModule::giveTile(const std::string& username, const std::string& sku) {
    std::lock_guard lock(mutex_);
    ensureAccount(store_->db, username, "TR-" + username, "");
    return giveTileLocked(store_->db, store_->nextTile, username, sku);
}

void RosterApiModule::addModCode(const std::string& code, const std::string& name, const std::string& type) {
    std::lock_guard lock(mutex_);
    addModLocked(store_->db, code, name, type, std::nullopt, std::nullopt);
}

std::int64_t RosterApiModule::diamonds(const std::string& username) const {
    std::lock_guard lock(mutex_);
    auto q = store_->db.prepare("SELECT diamonds FROM accounts WHERE username = ?");
    q.bind(1, username);
    return q.step() ? q.integer(0) : 0;
}

std::vector<json> RosterApiModule::bugReports() const {
    std::lock_guard lock(mutex_);
    std::vector<json> reports;
    auto q = store_->db.prepare("SELECT body FROM bug_reports ORDER BY rowid");
    while (q.step())
        reports.push_back(json::parse(q.text(0), nullptr, false));
    return reports;
}

// Runs the checks in a fixed order and stops at the first that fails, leaving its reason in why
// for the log. The claims it returns have an integer exp and a text user name, while
// custom:TromoID and email are each a text or absent.
std::optional<json> RosterApiModule::verifyToken(std::string_view token, std::string& why) const {
    if (token.empty()) {
        why = "no token";
        return std::nullopt;
    }
    if (!options_.keys) {
        why = "no keys to check tokens against";
        return std::nullopt;
    }
    auto claims = verifyRs256(token, options_.keys(), why);
    if (!claims)
        return std::nullopt;
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(
            (options_.clock ? options_.clock() : std::chrono::system_clock::now()).time_since_epoch())
            .count();
    // Claims are read as JSON values and compared as such, so that one of an unexpected kind (an audience
    // given as a list) is simply not equal, never a failed conversion.
    const auto claim = [&c = *claims](const char* name) { return c.value(name, json()); };
    const json exp = claim("exp");
    // A token is over in the very second exp names: with exp 1000 it passes at 999 and fails at
    // 1000. A missing exp is null and fails too.
    if (!exp.is_number_integer() || exp.get<std::int64_t>() <= now) {
        why = "expired";
        return std::nullopt;
    }
    if (claim("aud") != options_.audience || claim("token_use") != "id" ||
        (options_.issuer && claim("iss") != options_.issuer())) {
        why = "not an id token for this app";
        return std::nullopt;
    }
    if (!claim("cognito:username").is_string()) {
        why = "no user name";
        return std::nullopt;
    }
    for (const char* text : {"custom:TromoID", "email"}) {
        // handle reads both with value() and a text default, which throws on a member of another
        // kind; an absent one is fine there.
        if (claims->contains(text) && !claim(text).is_string()) {
            why = std::string(text) + " is not a text";
            return std::nullopt;
        }
    }
    // Asked last, so the callback sees only tokens that have passed the other checks.
    if (options_.sessionLive && !options_.sessionLive(token)) {
        why = "the session has ended";
        return std::nullopt;
    }
    return claims;
}

// Takes plain values and a query callback, so it does not depend on the HTTP types; mount adapts a
// request to it. Endpoint names are matched exactly, and a known name with another method falls
// through to 404 after the token check.
Reply RosterApiModule::handle(std::string_view method, std::string_view endpoint,
                              const std::function<std::string(std::string_view)>& query,
                              std::string_view authorization, std::string_view bodyText) {
    if (endpoint == "newuser" && method == "GET")
        return {200, json(newUuid()).dump()};

    // The lookup is offered to signed-out users too, so it asks for no token.
    if (endpoint == "tileinfo" && method == "GET") {
        const std::string id = query("TileId");
        // The id is echoed in the reply, and dumping a JSON string that is not UTF-8 throws.
        if (!platform::text::isValidUtf8(id))
            return apiError(400, "TileId is not UTF-8 text");
        std::lock_guard lock(mutex_);
        const Sqlite& db = store_->db;
        auto q = db.prepare("SELECT id, player, level, sku, owner FROM tiles WHERE id = ?");
        q.bind(1, id);
        if (!q.step())
            return reply(200, json{{"Message", "Tile Not Found"}, {"Tile", id}, {"History", json::array()}});
        const std::string owner = q.text(4);
        // A message is for a lookup that found nothing: the app shows it in place of the tile's details.
        json info = {{"Message", ""},
                     {"Tile", q.text(0)},
                     {"Player", q.text(1)},
                     {"Level", q.text(2)},
                     {"Slug", q.text(3)},
                     {"Owner", owner},
                     {"TromoID", ""}};
        if (!owner.empty()) {
            auto a = db.prepare("SELECT tromo_id FROM accounts WHERE username = ?");
            a.bind(1, owner);
            if (a.step())
                info["TromoID"] = a.text(0);
        }
        json history = json::array();
        auto h = db.prepare("SELECT date, action, owner FROM history WHERE tile_id = ? ORDER BY rowid");
        h.bind(1, id);
        while (h.step())
            history.push_back({{"Date", h.text(0)}, {"Action", h.text(1)}, {"Owner", h.text(2)}});
        info["History"] = std::move(history);
        return reply(200, info);
    }

    std::string why;
    // Runs before the lock is taken, so the key, clock and session callbacks do not hold up other
    // requests here.
    const auto claims = verifyToken(authorization, why);
    if (!claims) {
        // NOTE: the reason is logged for the developer, never the token itself.
        platform::Log::warning("rosterapi: refused " + std::string(endpoint) + ": " + why);
        return apiError(401, "Unauthorized");
    }
    const std::string user = (*claims)["cognito:username"].get<std::string>();
    const std::string tromoId = claims->value("custom:TromoID", "");
    const std::string email = claims->value("email", "");

    json body = json::object();
    if (method == "POST") {
        body = json::parse(bodyText, nullptr, false);
        if (!body.is_object())
            return apiError(400, "The body is not a JSON object");
    }
    const auto bodyText_ = [&](const char* member) -> std::optional<std::string> {
        if (!body.contains(member) || !body[member].is_string())
            return std::nullopt;
        return body[member].get<std::string>();
    };
    // The user name a request names must be the token's own.
    const auto sameUser = [&](const std::optional<std::string>& named) { return named && *named == user; };

    std::lock_guard lock(mutex_);
    Sqlite& db = store_->db;
    // Has to come before ensureAccount, which would otherwise create the account row again for a
    // token that is still valid after the cancellation.
    if (isCancelled(db, user)) {
        platform::Log::warning("rosterapi: refused " + std::string(endpoint) + ": the account was cancelled");
        return apiError(401, "Unauthorized");
    }
    ensureAccount(db, user, tromoId.empty() ? "TR-" + user : tromoId, email);

    if (endpoint == "roster" && method == "GET") {
        if (!sameUser(query("CognitoUserName")))
            return apiError(403, "CognitoUserName does not match the token");
        json roster;
        auto a = db.prepare("SELECT tromo_id, email FROM accounts WHERE username = ?");
        a.bind(1, user);
        a.step();
        roster["TromoID"] = a.text(0);
        roster["CognitoUserName"] = user;
        roster["Email"] = a.text(1);
        json tiles = json::array();
        auto q = db.prepare(std::string(kTileColumns) + " WHERE owner = ? ORDER BY registered, id");
        q.bind(1, user);
        while (q.step())
            tiles.push_back(tileJson(q, db));
        roster["TileCount"] = tiles.size();
        roster["Tiles"] = std::move(tiles);
        json mods = json::array();
        // Mods on a tile are listed under that tile by tileJson, so this takes those with an empty
        // tile_id.
        auto m = db.prepare(
            "SELECT id, code, name, type, added FROM mods WHERE owner = ? AND tile_id = '' ORDER BY id");
        m.bind(1, user);
        while (m.step())
            mods.push_back({{"_id", m.integer(0)},
                            {"ModID", m.text(1)},
                            {"Name", m.text(2)},
                            {"Type", m.text(3)},
                            {"DateAdded", m.text(4)}});
        roster["UnassignedMods"] = std::move(mods);
        return reply(200, roster);
    }

    if (endpoint == "updatetile" && method == "POST") {
        const auto id = bodyText_("TileId");
        if (!id || !body.contains("Favorite") || !body["Favorite"].is_boolean())
            return apiError(400, "TileId and Favorite are required");
        bool exists = false;
        // Comparing optionals folds both refusals into one test, as a missing and a free tile each
        // give nullopt; exists then picks the message.
        if (ownerOf(db, *id, exists) != std::optional<std::string>(user))
            return apiError(403, std::string(exists ? "User does not own this tile" : "Tile Not Found"));
        db.prepare("UPDATE tiles SET favorite = ? WHERE id = ?")
            .bind(1, body["Favorite"].get<bool>() ? 1 : 0)
            .bind(2, *id)
            .run();
        // The ownership test has shown that the tile exists and the lock is still held, so the
        // optional has a value.
        return reply(200, *tileById(db, *id));
    }

    // A report is kept as sent, but only from a signed-in account naming itself, with a title and a text.
    if (endpoint == "reportbug" && method == "POST") {
        if (!sameUser(bodyText_("CognitoUserName")))
            return apiError(403, "CognitoUserName does not match the token");
        const auto title = bodyText_("Title"), message = bodyText_("Message");
        if (!title || title->empty() || !message || message->empty())
            return apiError(400, "Title and Message must be non-empty texts");
        db.prepare("INSERT INTO bug_reports (received, body) VALUES (?,?)").bind(1, nowUtc()).bind(2, bodyText).run();
        return reply(200, json{{"Status", "Success"}, {"message", "Thank you"}});
    }

    if (endpoint == "CancelAccount" && method == "POST") {
        if (!sameUser(bodyText_("CognitoUserName")))
            return apiError(403, "CognitoUserName does not match the token");
        // Tiles and mods are released rather than deleted, so others can register them; only the
        // account row goes, and its diamonds with it. The name is then recorded, which makes
        // isCancelled refuse later requests.
        db.prepare("UPDATE tiles SET owner = NULL, favorite = 0 WHERE owner = ?").bind(1, user).run();
        db.prepare("UPDATE mods SET owner = '', tile_id = '' WHERE owner = ?").bind(1, user).run();
        db.prepare("DELETE FROM accounts WHERE username = ?").bind(1, user).run();
        db.prepare("INSERT OR IGNORE INTO cancelled_accounts (username) VALUES (?)").bind(1, user).run();
        // Called after the rows are written and while mutex_ is still held, so other requests that
        // need the store wait until it returns.
        if (options_.onAccountCancelled)
            options_.onAccountCancelled(user);
        return reply(200, json{{"message", "Account deleted"}});
    }

    if (endpoint == "redeem" && method == "POST") {
        if (!sameUser(bodyText_("CognitoUserName")))
            return apiError(403, "CognitoUserName does not match the token");
        const std::string action = bodyText_("Action").value_or("");
        const auto tileId = bodyText_("TileId");
        std::optional<std::string> modId, modName;
        if (body.contains("Mod") && body["Mod"].is_object()) {
            const json& m = body["Mod"];
            if (m.contains("ModID") && m["ModID"].is_string())
                modId = m["ModID"].get<std::string>();
            if (m.contains("Name") && m["Name"].is_string())
                modName = m["Name"].get<std::string>();
        }
        bool exists = false;
        const auto owner = tileId ? ownerOf(db, *tileId, exists) : std::nullopt;

        if (action == "Register") {
            if (!tileId || !exists)
                return status("Tile Not Found");
            if (owner)
                return status(*owner == user ? "Pre-registered To Same User" : "Pre-registered");
            db.prepare("UPDATE tiles SET owner = ?, registered = ? WHERE id = ? AND owner IS NULL")
                .bind(1, user)
                .bind(2, nowUtc())
                .bind(3, *tileId)
                .run();
            addHistory(db, *tileId, "Register", user);
            // With goldOneIn 20 the draw is 1 to 20 and only 1 wins, a chance of one in 20. Zero
            // or less switches it off, and the test comes first because the distribution needs a
            // range that is not empty.
            const bool gold = options_.goldOneIn > 0 &&
                              std::uniform_int_distribution<int>(1, options_.goldOneIn)(random_) == 1;
            if (gold)
                addModLocked(db, "GOLD" + *tileId, "Find The Gold", "Find The Gold", user, *tileId);
            // The tile is read after the gold step, so that a mod just added shows in its Mods
            // list.
            return status("Success", json{{"Tile", *tileById(db, *tileId)}, {"FindTheGold", gold}});
        }
        if (action == "Deregister") {
            if (!tileId || !exists)
                return status("Tile Not Found");
            if (owner != std::optional<std::string>(user))
                return status("User does not own this tile");
            // The mods come off the tile but keep their owner, so they turn up among the holder's
            // unassigned ones.
            db.prepare("UPDATE tiles SET owner = NULL, favorite = 0 WHERE id = ?").bind(1, *tileId).run();
            db.prepare("UPDATE mods SET tile_id = '', assigned = '' WHERE tile_id = ?")
                .bind(1, *tileId)
                .run();
            addHistory(db, *tileId, "Deregister", user);
            return status("Success");
        }
        if (action == "Assign" || action == "Unassign") {
            if (!modId)
                return status("Mod Does not exist");
            // The app names a mod by its printed code when it registers a card, and by its database id (as
            // decimal text) when it attaches one it holds to a tile.
            auto m = db.prepare("SELECT id, owner, tile_id, name, type, code FROM mods WHERE code = ?1 OR "
                                "(?2 AND CAST(id AS TEXT) = ?1) ORDER BY code = ?1 DESC LIMIT 1");
            // The second parameter lets the id match only for an Assign with a tile. For ModID "7"
            // a mod whose code is "7" wins over the row with id 7, because the sort puts a code
            // match first.
            m.bind(1, *modId).bind(2, tileId && action == "Assign" ? 1 : 0);
            if (!m.step())
                return status("Mod Does not exist");
            const std::string modOwner = m.text(1), modTile = m.text(2);
            // From here on modId is the code, whichever way the mod was found, so the updates
            // below can select by code.
            modId = m.text(5);
            if (tileId && (!exists || owner != std::optional<std::string>(user)))
                return status(exists ? "User does not own this tile" : "Tile Not Found");
            if (action == "Unassign") {
                if (!tileId || modOwner != user || modTile != *tileId)
                    return status("Invalid Tile");
                db.prepare("UPDATE mods SET tile_id = '', assigned = '' WHERE code = ?")
                    .bind(1, *modId)
                    .run();
                return status("Success");
            }
            // Refuses a mod held by someone else, one already on a tile, and one the user
            // registers a second time without naming a tile. What is left is a free mod, claimed
            // with or without a tile, and a held mod put on a tile.
            if ((!modOwner.empty() && modOwner != user) || !modTile.empty() || (!tileId && modOwner == user))
                return status("Mod Already Assigned");
            // For a mod the user already holds, owner = '' matches no row, so its original added
            // time stays.
            db.prepare("UPDATE mods SET owner = ?, added = ? WHERE code = ? AND owner = ''")
                .bind(1, user)
                .bind(2, nowUtc())
                .bind(3, *modId)
                .run();
            json extra = json::object();
            if (tileId) {
                db.prepare("UPDATE mods SET tile_id = ?, assigned = ? WHERE code = ?")
                    .bind(1, *tileId)
                    .bind(2, nowUtc())
                    .bind(3, *modId)
                    .run();
                extra["tile"] = *tileById(db, *tileId);
            }
            // m has not been stepped since, so its columns still give the row that was found.
            extra["mod"] = {
                {"_id", m.integer(0)}, {"ModID", *modId}, {"Name", m.text(3)}, {"Type", m.text(4)}};
            return status("Success", extra);
        }
        if (action == "Add" || action == "Subtract") {
            // The app leaves Qty null when there is nothing to move; a quantity it gives is a count
            // from 1 up, whatever the action, and the balance stays within what the app can count.
            const json qty = body.value("Qty", json());
            // A null or missing Qty becomes 0 and leaves the balance as it is.
            const auto amount = qty.is_null() ? std::optional<std::int64_t>(0) : quantityOf(qty);
            if (!amount)
                return apiError(400, "Qty must be a whole number from 1 to " + std::to_string(kMaxQuantity));
            // The balance is held between 0 and kMaxQuantity in one statement: 5 minus 8 gives 0,
            // and 2147483600 plus 100 gives 2147483647.
            db.prepare("UPDATE accounts SET diamonds = MIN(MAX(0, diamonds + ?), ?) WHERE username = ?")
                .bind(1, action == "Add" ? *amount : -*amount)
                .bind(2, kMaxQuantity)
                .bind(3, user)
                .run();
            return status("Success");
        }
        return apiError(400, "Unknown action");
    }
    return apiError(404, "No such endpoint");
}

void RosterApiModule::mount(httplib::Server& server, const DevstackContext& context) {
    // A module opened beforehand (by a test, on a content folder of its own) keeps its store.
    bool opened = false;
    {
        std::lock_guard lock(mutex_);
        opened = store_->opened;
    }
    if (!opened)
        open(context.dataDir, context.contentDir);
    // Each path serves GET and POST; handle sorts out which method fits. The lambda keeps the
    // endpoint pointer, which stays valid because it points to a string literal.
    for (const char* endpoint :
         {"roster", "redeem", "updatetile", "CancelAccount", "tileinfo", "newuser", "reportbug"}) {
        const std::string path = std::string("/") + endpoint;
        auto serve = [this, endpoint](const httplib::Request& req, httplib::Response& res) {
            if (!isLoopback(req.remote_addr)) {
                res.status = 403;
                res.set_content(json{{"message", "only loopback clients are served"}}.dump(),
                                "application/json");
                return;
            }
            if (req.body.size() > kMaxBody) {
                res.status = 413;
                res.set_content(json{{"message", "body too large"}}.dump(), "application/json");
                return;
            }
            const Reply r = handle(
                req.method, endpoint,
                [&req](std::string_view name) { return req.get_param_value(std::string(name).c_str()); },
                req.get_header_value("Authorization"), req.body);
            res.status = r.status;
            res.set_content(r.body, "application/json");
        };
        server.Get(path, serve);
        server.Post(path, serve);
    }
}

// The endpoints are mounted at the root, so the address is the base URL with a closing slash.
void RosterApiModule::writeSettings(json& settings, const DevstackContext& context) const {
    settings["rosterApiBaseAddress"] = context.baseUrl + "/";
}

} // namespace tromo::devstack
