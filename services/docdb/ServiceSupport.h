#pragma once

// Small helpers that the document database and the push stand-in share: a SQLite connection with
// prepared statements (every outside value goes in as a bound parameter), the loopback check, the time
// and new ids.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tromo::devstack {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    // The next row; false at the end or on an error (logged).
    bool step();
    // Runs a statement that returns no rows; false on an error (logged).
    bool run();
    std::string text(int column) const;
    std::int64_t integer(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

class Sqlite {
public:
    Sqlite() = default;
    ~Sqlite();
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    // An empty path opens a database in memory.
    bool open(const std::filesystem::path& file);
    bool exec(const char* sql);
    SqliteStatement prepare(std::string_view sql) const { return SqliteStatement(db_, sql); }
    int changes() const;

private:
    sqlite3* db_ = nullptr;
};

// Whether the peer address is the local machine.
bool isLoopback(std::string_view address);
// The current UTC time in RFC 3339.
std::string nowText();
// A random UUID (version 4) text.
std::string newUuid();

} // namespace tromo::devstack
