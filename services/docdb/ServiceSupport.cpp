/*
 * Wraps a SQLite connection and its prepared statements, and supplies the loopback test, the time
 * text and the random ids. Sqlite::open must succeed first; prepare then hands out a
 * SqliteStatement that is bound, stepped or run, read, and finalized by its destructor. SQLite
 * failures are logged and turned into false, 0 or empty results instead of exceptions, so calls on
 * a statement that could not be prepared do nothing.
 */
#include "services/docdb/ServiceSupport.h"

#include "platform/clouddb/CloudValue.h"
#include "platform/engine/Log.h"

#include <chrono>
#include <random>
#include <sqlite3.h>

namespace tromo::devstack {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // The length is passed along, so sql need not be null-terminated.
    if (!db_ || sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
                    SQLITE_OK) {
        platform::Log::error(std::string("sqlite: cannot prepare: ") +
                             (db_ ? sqlite3_errmsg(db_) : "no database"));
        statement_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    if (statement_)
        sqlite3_finalize(statement_);
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so a caller may pass a
// temporary.
SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    if (statement_)
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (statement_)
        sqlite3_bind_int64(statement_, index, value);
    return *this;
}

bool SqliteStatement::step() {
    if (!statement_)
        return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        platform::Log::error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    return false;
}

bool SqliteStatement::run() {
    if (!statement_)
        return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    platform::Log::error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    return false;
}

std::string SqliteStatement::text(int column) const {
    if (!statement_)
        return {};
    // The text is fetched first because that call may convert the value, and the byte count must
    // be that of the converted text; a NULL column reads as empty.
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::int64_t SqliteStatement::integer(int column) const {
    return statement_ ? sqlite3_column_int64(statement_, column) : 0;
}

// sqlite3_close refuses while statements are open, so every SqliteStatement must be gone before
// its Sqlite.
Sqlite::~Sqlite() {
    if (db_)
        sqlite3_close(db_);
}

bool Sqlite::open(const std::filesystem::path& file) {
    // A second open keeps the first database, whatever path it names.
    if (db_)
        return true;
    const std::string name = file.empty() ? std::string(":memory:") : file.string();
    // One connection shared by the server's threads behind the owner's mutex.
    if (sqlite3_open_v2(name.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        platform::Log::error("sqlite: cannot open " + name + ": " +
                             (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        // SQLite can hand back a handle even when opening fails, and it has to be closed.
        if (db_)
            sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    if (!file.empty())
        exec("PRAGMA journal_mode=WAL");
    return true;
}

bool Sqlite::exec(const char* sql) {
    char* error = nullptr;
    if (!db_ || sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        platform::Log::error(std::string("sqlite: ") + (error ? error : "no database"));
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Counts the rows of the connection's latest INSERT, UPDATE or DELETE, so read it before another
// one runs.
int Sqlite::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

bool isLoopback(std::string_view address) {
    return address == "::1" || address.starts_with("127.") || address.starts_with("::ffff:127.");
}

std::string nowText() {
    return platform::formatCloudTime(
        std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now()));
}

std::string newUuid() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (auto& b : bytes)
        b = static_cast<unsigned char>(byte(generator));
    // Sets version 4 and the variant: 0xAB becomes 0x4B in byte 6, and 0xFF becomes 0xBF in byte
    // 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 15]);
    }
    return out;
}

} // namespace tromo::devstack
