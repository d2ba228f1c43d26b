/*
 * Keeps accounts, codes and sessions in one SQLite database, in a file or in memory. open sets up
 * the connection and the tables and has to succeed first; each later method prepares one statement
 * on that connection, binds its values, runs it and finalizes it on return. Lookups turn a row
 * into a struct and give nothing both when no row matches and when the statement fails. Expiry
 * times, attempt counts and revoked flags are stored and returned without being acted on, so
 * enforcing them is up to the caller.
 */
#include "services/userpool/UserPoolDatabase.h"

#include "platform/engine/Log.h"

#include <sqlite3.h>
#include <variant>
#include <vector>

namespace tromo::devstack {

using platform::Log;

namespace {

using Value = std::variant<std::string_view, std::int64_t>;

// One prepared statement with its parameters bound in order.
class Statement {
public:
    // Parameters are numbered from 1 in the order of values, so ?1 in the SQL is the first one.
    // SQLITE_TRANSIENT has SQLite copy each text, so the views need to live only until the
    // constructor returns. If preparing fails, statement_ stays null and row and run give false.
    Statement(sqlite3* db, std::string_view sql, std::initializer_list<Value> values) : db_(db) {
        if (!db_ || sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
                        SQLITE_OK) {
            Log::error(std::string("userpool: cannot prepare a statement: ") +
                       (db_ ? sqlite3_errmsg(db_) : "no database"));
            statement_ = nullptr;
            return;
        }
        int index = 1;
        for (const Value& value : values) {
            if (const auto* text = std::get_if<std::string_view>(&value))
                sqlite3_bind_text(statement_, index, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(statement_, index, std::get<std::int64_t>(value));
            ++index;
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool row() {
        if (!statement_)
            return false;
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            failed_ = true;
        return false;
    }
    // Runs a statement without rows; false on a failure, such as a broken unique constraint.
    bool run() {
        if (!statement_)
            return false;
        const int result = sqlite3_step(statement_);
        if (result != SQLITE_DONE && result != SQLITE_ROW) {
            // A duplicate key is an ordinary answer that the result alone reports, while other
            // failures are logged as well.
            if (sqlite3_extended_errcode(db_) != SQLITE_CONSTRAINT_UNIQUE &&
                sqlite3_extended_errcode(db_) != SQLITE_CONSTRAINT_PRIMARYKEY)
                Log::error(std::string("userpool: a statement failed: ") + sqlite3_errmsg(db_));
            return false;
        }
        return true;
    }
    std::string text(int column) const {
        const auto* value = sqlite3_column_text(statement_, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // Counts the connection's latest insert, update or delete, so it has to be read right after
    // run. Rows that matched count even when their values stayed the same.
    int changes() const { return sqlite3_changes(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    bool failed_ = false;
};

// The order here is the column numbering in readAccount, so the two change together. The trailing
// space separates the WHERE that callers append.
constexpr const char* kAccountColumns = "SELECT username, email, sub, tromo_id, preferred_username, salt, "
                                        "verifier, confirmed, enabled, created FROM users ";

std::optional<UserPoolAccount> readAccount(Statement& s) {
    if (!s.row())
        return std::nullopt;
    UserPoolAccount a;
    a.username = s.text(0);
    a.email = s.text(1);
    a.sub = s.text(2);
    a.tromoId = s.text(3);
    a.preferredUsername = s.text(4);
    a.saltHex = s.text(5);
    a.verifierHex = s.text(6);
    a.confirmed = s.integer(7) != 0;
    a.enabled = s.integer(8) != 0;
    a.created = s.integer(9);
    return a;
}

std::optional<UserPoolSessionRow> readSession(Statement& s) {
    if (!s.row())
        return std::nullopt;
    return UserPoolSessionRow{s.text(0), s.text(1), s.integer(2), s.integer(3), s.integer(4) != 0};
}

} // namespace

UserPoolDatabase::UserPoolDatabase() = default;

UserPoolDatabase::~UserPoolDatabase() {
    sqlite3_close(db_);
}

bool UserPoolDatabase::open(const std::filesystem::path& file) {
    const std::string name = file.empty() ? std::string(":memory:") : file.string();
    // SQLITE_OPEN_NOMUTEX leaves the connection without a lock of its own, so two threads must not
    // use it at the same time.
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Log::error("userpool: cannot open " + name + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // Each CREATE has IF NOT EXISTS, so opening an existing file keeps its rows. email_key is
    // indexed but not unique, so several accounts can share an address.
    static constexpr const char* kSchema = R"(
        PRAGMA journal_mode = WAL;
        CREATE TABLE IF NOT EXISTS users (
            username TEXT PRIMARY KEY, email TEXT NOT NULL, email_key TEXT NOT NULL, sub TEXT NOT NULL UNIQUE,
            tromo_id TEXT NOT NULL UNIQUE, preferred_username TEXT NOT NULL DEFAULT '', salt TEXT NOT NULL,
            verifier TEXT NOT NULL, confirmed INTEGER NOT NULL DEFAULT 0, enabled INTEGER NOT NULL DEFAULT 1,
            created INTEGER NOT NULL);
        CREATE INDEX IF NOT EXISTS users_by_email ON users (email_key);
        CREATE TABLE IF NOT EXISTS codes (
            username TEXT NOT NULL, purpose TEXT NOT NULL, code_hash TEXT NOT NULL, expires INTEGER NOT NULL,
            attempts INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (username, purpose));
        CREATE TABLE IF NOT EXISTS sessions (
            origin_id TEXT PRIMARY KEY, username TEXT NOT NULL, refresh_hash TEXT NOT NULL UNIQUE,
            expires INTEGER NOT NULL, auth_time INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0);
    )";
    char* error = nullptr;
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        Log::error(std::string("userpool: cannot set up the store: ") + (error ? error : "?"));
        sqlite3_free(error);
        return false;
    }
    return true;
}

namespace {
std::string emailKey(std::string_view email) {
    std::string key(email);
    for (char& c : key)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
}
} // namespace

std::optional<UserPoolAccount> UserPoolDatabase::byUsername(std::string_view username) const {
    Statement s(db_, std::string(kAccountColumns) + "WHERE username = ?1", {username});
    return readAccount(s);
}

std::optional<UserPoolAccount> UserPoolDatabase::byEmail(std::string_view email) const {
    const std::string key = emailKey(email);
    // Picks one of the accounts sharing the address: a confirmed one created at 100 comes before
    // an unconfirmed one created at 200. Among equals the newest wins, and rowid settles a tie in
    // creation time.
    Statement s(db_,
                std::string(kAccountColumns) +
                    "WHERE email_key = ?1 ORDER BY confirmed DESC, created DESC, rowid DESC LIMIT 1",
                {std::string_view(key)});
    return readAccount(s);
}

bool UserPoolDatabase::confirmedEmailTaken(std::string_view email, std::string_view exceptUsername) const {
    const std::string key = emailKey(email);
    Statement s(db_, "SELECT 1 FROM users WHERE email_key = ?1 AND confirmed = 1 AND username <> ?2",
                {std::string_view(key), exceptUsername});
    return s.row();
}

// False when the username, sub or tromo_id is taken. A shared email is no obstacle here, so
// confirmedEmailTaken has to be asked separately where that matters.
bool UserPoolDatabase::insert(const UserPoolAccount& a) {
    const std::string key = emailKey(a.email);
    Statement s(
        db_,
        "INSERT INTO users (username, email, email_key, sub, tromo_id, preferred_username, salt, verifier, "
        "confirmed, enabled, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
        {a.username, a.email, std::string_view(key), a.sub, a.tromoId, a.preferredUsername, a.saltHex,
         a.verifierHex, std::int64_t{a.confirmed}, std::int64_t{a.enabled}, a.created});
    return s.run();
}

// An unknown username updates no row, so it gives false although the statement ran; confirming
// twice gives true both times.
bool UserPoolDatabase::setConfirmed(std::string_view username) {
    Statement s(db_, "UPDATE users SET confirmed = 1 WHERE username = ?1", {username});
    return s.run() && s.changes() == 1;
}

bool UserPoolDatabase::setEnabled(std::string_view username, bool enabled) {
    Statement s(db_, "UPDATE users SET enabled = ?2 WHERE username = ?1", {username, std::int64_t{enabled}});
    return s.run() && s.changes() == 1;
}

bool UserPoolDatabase::setPassword(std::string_view username, std::string_view saltHex,
                                   std::string_view verifierHex) {
    // Salt and verifier belong together, so one statement replaces both. Existing sessions are
    // left alone; ending them takes revokeSessions.
    Statement s(db_, "UPDATE users SET salt = ?2, verifier = ?3 WHERE username = ?1",
                {username, saltHex, verifierHex});
    return s.run() && s.changes() == 1;
}

bool UserPoolDatabase::setPreferredUsername(std::string_view username, std::string_view value) {
    Statement s(db_, "UPDATE users SET preferred_username = ?2 WHERE username = ?1", {username, value});
    return s.run() && s.changes() == 1;
}

bool UserPoolDatabase::putCode(std::string_view username, std::string_view purpose,
                               const UserPoolCode& code) {
    // One code is kept per username and purpose. After three counted attempts, storing a new code
    // replaces the hash and expiry and sets the count back to 0; code.attempts is not used.
    Statement s(
        db_,
        "INSERT INTO codes (username, purpose, code_hash, expires, attempts) VALUES (?1, ?2, ?3, ?4, 0) "
        "ON CONFLICT (username, purpose) DO UPDATE SET code_hash = ?3, expires = ?4, attempts = 0",
        {username, purpose, code.codeHash, code.expires});
    return s.run();
}

std::optional<UserPoolCode> UserPoolDatabase::code(std::string_view username,
                                                   std::string_view purpose) const {
    Statement s(db_, "SELECT code_hash, expires, attempts FROM codes WHERE username = ?1 AND purpose = ?2",
                {username, purpose});
    if (!s.row())
        return std::nullopt;
    return UserPoolCode{s.text(0), s.integer(1), static_cast<int>(s.integer(2))};
}

// SQL adds to the stored count, so no earlier read is needed. True also when there is no such
// code, since changes is not checked; the same goes for deleteCode.
bool UserPoolDatabase::countAttempt(std::string_view username, std::string_view purpose) {
    Statement s(db_, "UPDATE codes SET attempts = attempts + 1 WHERE username = ?1 AND purpose = ?2",
                {username, purpose});
    return s.run();
}

bool UserPoolDatabase::deleteCode(std::string_view username, std::string_view purpose) {
    Statement s(db_, "DELETE FROM codes WHERE username = ?1 AND purpose = ?2", {username, purpose});
    return s.run();
}

// The session starts unrevoked whatever session.revoked says. A second row with the same originId
// or refreshHash is refused, so a refresh hash leads to at most one session.
bool UserPoolDatabase::putSession(const UserPoolSessionRow& session, std::string_view refreshHash) {
    Statement s(db_,
                "INSERT INTO sessions (origin_id, username, refresh_hash, expires, auth_time, revoked) "
                "VALUES (?1, ?2, ?3, ?4, ?5, 0)",
                {session.originId, session.username, refreshHash, session.expires, session.authTime});
    return s.run();
}

std::optional<UserPoolSessionRow> UserPoolDatabase::sessionByRefreshHash(std::string_view refreshHash) const {
    Statement s(
        db_, "SELECT origin_id, username, expires, auth_time, revoked FROM sessions WHERE refresh_hash = ?1",
        {refreshHash});
    return readSession(s);
}

std::optional<UserPoolSessionRow> UserPoolDatabase::session(std::string_view originId) const {
    Statement s(db_,
                "SELECT origin_id, username, expires, auth_time, revoked FROM sessions WHERE origin_id = ?1",
                {originId});
    return readSession(s);
}

// Rows are marked, not deleted, so lookups can still tell a revoked session from an unknown one.
// True also when the user has none, and sessions added later are not affected.
bool UserPoolDatabase::revokeSessions(std::string_view username) {
    Statement s(db_, "UPDATE sessions SET revoked = 1 WHERE username = ?1", {username});
    return s.run();
}

} // namespace tromo::devstack
