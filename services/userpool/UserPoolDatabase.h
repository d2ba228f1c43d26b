#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace tromo::devstack {

// One account of the stand-in user pool.
struct UserPoolAccount {
    std::string username;
    std::string email;
    std::string sub;
    std::string tromoId;
    std::string preferredUsername;
    std::string saltHex;
    std::string verifierHex;
    bool confirmed = false;
    bool enabled = true;
    std::int64_t created = 0;
};

// A code sent to an account's e-mail address, kept as a digest only.
struct UserPoolCode {
    std::string codeHash;
    std::int64_t expires = 0;
    int attempts = 0;
};

// A signed-in session: its refresh token (as a digest), and whether a global sign-out ended it. The id
// and access tokens issued for it name it by its origin id.
struct UserPoolSessionRow {
    std::string originId;
    std::string username;
    std::int64_t expires = 0;
    std::int64_t authTime = 0;
    bool revoked = false;
};

// The stand-in's accounts, codes and sessions in SQLite. Every outside value goes into a statement as a
// bound parameter. Not thread-safe: the module calls it under its lock.
class UserPoolDatabase {
public:
    UserPoolDatabase();
    ~UserPoolDatabase();
    UserPoolDatabase(const UserPoolDatabase&) = delete;
    UserPoolDatabase& operator=(const UserPoolDatabase&) = delete;

    // An empty path keeps the data in memory.
    bool open(const std::filesystem::path& file);

    std::optional<UserPoolAccount> byUsername(std::string_view username) const;
    // The confirmed account with that e-mail address (compared without case), or else the newest
    // unconfirmed one.
    std::optional<UserPoolAccount> byEmail(std::string_view email) const;
    bool confirmedEmailTaken(std::string_view email, std::string_view exceptUsername) const;
    // False when the user name, the sub or the public id is taken.
    bool insert(const UserPoolAccount& account);
    bool setConfirmed(std::string_view username);
    bool setEnabled(std::string_view username, bool enabled);
    bool setPassword(std::string_view username, std::string_view saltHex, std::string_view verifierHex);
    bool setPreferredUsername(std::string_view username, std::string_view value);

    bool putCode(std::string_view username, std::string_view purpose, const UserPoolCode& code);
    std::optional<UserPoolCode> code(std::string_view username, std::string_view purpose) const;
    bool countAttempt(std::string_view username, std::string_view purpose);
    bool deleteCode(std::string_view username, std::string_view purpose);

    bool putSession(const UserPoolSessionRow& session, std::string_view refreshHash);
    std::optional<UserPoolSessionRow> sessionByRefreshHash(std::string_view refreshHash) const;
    std::optional<UserPoolSessionRow> session(std::string_view originId) const;
    bool revokeSessions(std::string_view username);

private:
    sqlite3* db_ = nullptr;
};

} // namespace tromo::devstack
