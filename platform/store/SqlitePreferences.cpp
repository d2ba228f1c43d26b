#include "platform/store/SqlitePreferences.h"

#include "platform/engine/Log.h"
#include "platform/store/PrivateFiles.h"

#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <system_error>
#include <utility>

namespace tromo::platform {
namespace {

// The kind column says what the value was set as; the value column has no declared type, so SQLite
// keeps each value exactly as bound and never turns the text "42" into a number or back.
constexpr const char* CREATE_TABLE = "CREATE TABLE IF NOT EXISTS preferences ("
                                     "key TEXT PRIMARY KEY NOT NULL, "
                                     "kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'text')), "
                                     "value)";
constexpr const char* SELECT_ROW = "SELECT kind, value FROM preferences WHERE key = ?1";
constexpr const char* UPSERT_ROW = "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                                   "ON CONFLICT (key) DO UPDATE SET "
                                   "kind = excluded.kind, value = excluded.value";
constexpr const char* DELETE_ROW = "DELETE FROM preferences WHERE key = ?1";

constexpr int BUSY_TIMEOUT_MS = 2000;

// NOTE: a null pointer binds SQL NULL even with a length of zero, and an empty string_view may well
// carry one; every text goes through here so that "" stays "". The null destructor (SQLITE_STATIC)
// is enough because each statement is stepped and its bindings cleared before the call returns.
int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), nullptr,
                               SQLITE_UTF8);
}

// Resets a statement and clears its bindings when the call that used it ends, whatever happened.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

std::string describe(sqlite3* db, std::string_view what, std::string_view key) {
    std::string line = "preferences: ";
    line += what;
    line += " '";
    line += key;
    line += "': ";
    line += sqlite3_errmsg(db);
    return line;
}

// Runs the lookup of key and hands the kind and the row to readRow when there is one; a failure is
// logged and reads as a missing key.
template <class ReadRow>
void lookUp(sqlite3* db, sqlite3_stmt* select, std::string_view key, ReadRow&& readRow) {
    if (!db)
        return;
    StatementUse use(select);
    if (bindText(select, 1, key) != SQLITE_OK) {
        Log::error(describe(db, "cannot read", key));
        return;
    }
    const int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW)
        readRow(columnText(select, 0), select);
    else if (rc != SQLITE_DONE)
        Log::error(describe(db, "cannot read", key));
}

// One autocommit statement is one committed transaction; with synchronous=FULL it is on disk when
// sqlite3_step returns.
template <class BindValue>
void upsert(sqlite3* db, sqlite3_stmt* statement, std::string_view key, std::string_view kind,
            BindValue&& bindValue) {
    if (!db)
        return;
    StatementUse use(statement);
    if (bindText(statement, 1, key) != SQLITE_OK || bindText(statement, 2, kind) != SQLITE_OK ||
        bindValue(statement, 3) != SQLITE_OK || sqlite3_step(statement) != SQLITE_DONE)
        Log::error(describe(db, "cannot write", key));
}

} // namespace

void SqlitePreferences::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqlitePreferences::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqlitePreferences::SqlitePreferences(const std::filesystem::path& path) {
    if (!open(path)) {
        select_.reset();
        upsert_.reset();
        erase_.reset();
        db_.reset();
    }
}

SqlitePreferences::~SqlitePreferences() = default;

bool SqlitePreferences::open(const std::filesystem::path& path) {
    const std::string name = path.string();
    const auto fail = [&](std::string_view reason) {
        Log::error("preferences: cannot open " + name + ": " + std::string(reason));
        return false;
    };

    if (const auto parent = path.parent_path(); !parent.empty()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error)
            return fail("cannot create the directory " + parent.string() + ": " + error.message());
    }

    // SQLite makes the file with the process's umask, and its WAL and shared-memory files with the mode
    // of the file; made here first, owner-only, all three stay so. Files left open to others by older
    // builds are tightened. Failures are left for the open below to report.
    makePrivateFile(path);
    for (const char* suffix : {"-wal", "-shm"})
        tightenFile(path.string() + suffix);

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite hands out a connection even when opening fails, so that the message can be read from it.
    db_.reset(raw);
    if (rc != SQLITE_OK)
        return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db_.get(), BUSY_TIMEOUT_MS);

    // The journal mode is the first statement that reads the file, so a file that is not a database
    // fails here. The pragma answers with the mode it got; some file systems cannot do WAL.
    Statement journal = prepare("PRAGMA journal_mode = WAL");
    if (!journal)
        return fail(sqlite3_errmsg(db_.get()));
    if (sqlite3_step(journal.get()) != SQLITE_ROW)
        return fail(sqlite3_errmsg(db_.get()));
    if (const std::string mode(columnText(journal.get(), 0)); mode != "wal")
        Log::warning("preferences: " + name + " runs in journal mode '" + mode + "', WAL is not available");
    journal.reset();

    if (sqlite3_exec(db_.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_.get(), CREATE_TABLE, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db_.get()));

    select_ = prepare(SELECT_ROW);
    upsert_ = prepare(UPSERT_ROW);
    erase_ = prepare(DELETE_ROW);
    if (!select_ || !upsert_ || !erase_)
        return fail(sqlite3_errmsg(db_.get()));
    return true;
}

SqlitePreferences::Statement SqlitePreferences::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

int SqlitePreferences::getInt(std::string_view key, int fallback) const {
    int result = fallback;
    lookUp(db_.get(), select_.get(), key, [&](std::string_view kind, sqlite3_stmt* row) {
        if (kind != "int" || sqlite3_column_type(row, 1) != SQLITE_INTEGER)
            return;
        const sqlite3_int64 value = sqlite3_column_int64(row, 1);
        if (std::in_range<int>(value))
            result = static_cast<int>(value);
    });
    return result;
}

float SqlitePreferences::getFloat(std::string_view key, float fallback) const {
    float result = fallback;
    lookUp(db_.get(), select_.get(), key, [&](std::string_view kind, sqlite3_stmt* row) {
        if (kind != "float")
            return;
        // SQLite stores a bound NaN as NULL, so under the float kind NULL reads back as NaN.
        switch (sqlite3_column_type(row, 1)) {
        case SQLITE_NULL:
            result = std::numeric_limits<float>::quiet_NaN();
            break;
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            result = static_cast<float>(sqlite3_column_double(row, 1));
            break;
        default:
            break;
        }
    });
    return result;
}

std::string SqlitePreferences::getString(std::string_view key, std::string_view fallback) const {
    std::string result(fallback);
    lookUp(db_.get(), select_.get(), key, [&](std::string_view kind, sqlite3_stmt* row) {
        if (kind == "text" && sqlite3_column_type(row, 1) == SQLITE_TEXT)
            result = columnText(row, 1);
    });
    return result;
}

bool SqlitePreferences::hasKey(std::string_view key) const {
    bool found = false;
    lookUp(db_.get(), select_.get(), key, [&](std::string_view, sqlite3_stmt*) { found = true; });
    return found;
}

void SqlitePreferences::setInt(std::string_view key, int value) {
    upsert(db_.get(), upsert_.get(), key, "int",
           [value](sqlite3_stmt* statement, int index) { return sqlite3_bind_int(statement, index, value); });
}

void SqlitePreferences::setFloat(std::string_view key, float value) {
    upsert(db_.get(), upsert_.get(), key, "float", [value](sqlite3_stmt* statement, int index) {
        return sqlite3_bind_double(statement, index, static_cast<double>(value));
    });
}

void SqlitePreferences::setString(std::string_view key, std::string_view value) {
    upsert(db_.get(), upsert_.get(), key, "text",
           [value](sqlite3_stmt* statement, int index) { return bindText(statement, index, value); });
}

void SqlitePreferences::deleteKey(std::string_view key) {
    if (!db_)
        return;
    StatementUse use(erase_.get());
    if (bindText(erase_.get(), 1, key) != SQLITE_OK || sqlite3_step(erase_.get()) != SQLITE_DONE)
        Log::error(describe(db_.get(), "cannot delete", key));
}

} // namespace tromo::platform
