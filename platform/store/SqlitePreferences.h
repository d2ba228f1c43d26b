#pragma once

#include "platform/store/Preferences.h"

#include <filesystem>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tromo::platform {

// Preferences in an SQLite file (the data directory's prefs.db). The file runs in WAL mode and every
// set and delete is its own committed transaction with synchronous=FULL, so a value that was set
// survives a crash right after the call.
// The file and its WAL and shared-memory files are readable and writable by their owner only.
//
// Failures never escape: a file that cannot be opened is one error line in the log, after which the
// store reads every key as missing and drops writes (isOpen() tells); a statement that fails later
// logs its own line and acts the same way for that call.
class SqlitePreferences final : public Preferences {
public:
    // Opens the file, creating it and its missing parent directories.
    explicit SqlitePreferences(const std::filesystem::path& path);
    ~SqlitePreferences() override;

    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    bool isOpen() const { return db_ != nullptr; }

    int getInt(std::string_view key, int fallback = 0) const override;
    float getFloat(std::string_view key, float fallback = 0.0f) const override;
    std::string getString(std::string_view key, std::string_view fallback = {}) const override;
    bool hasKey(std::string_view key) const override;

    void setInt(std::string_view key, int value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;

private:
    struct CloseDatabase {
        void operator()(sqlite3* db) const;
    };
    struct FinalizeStatement {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

    bool open(const std::filesystem::path& path);
    Statement prepare(const char* sql);

    // Declared before the statements, so that they are finalised before the connection closes.
    std::unique_ptr<sqlite3, CloseDatabase> db_;
    Statement select_;
    Statement upsert_;
    Statement erase_;
};

} // namespace tromo::platform
